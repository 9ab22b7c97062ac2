/*
 * Checks what the program learns about the machine and its screen, mostly with tables of inputs
 * and expected results. DeviceInfo either probes the real machine or starts from given
 * DeviceFacts, which keeps the other results independent of the computer that runs the tests.
 * Opening an address and applying screen settings go through a replaceable function or backend, so
 * the tests record the calls and no browser or window is needed. Refused values are checked on
 * both sides: nothing is passed on, and a log line is written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/DeviceInfo.h"
#include "platform/device/Screen.h"
#include "platform/engine/Log.h"

namespace furrow::test {
namespace {

// Asks only for what holds on different machines, such as a positive memory size, and not for
// exact values.
TEST(DeviceInfo, ProbeReadsThisMachine) {
    const DeviceInfo info;
    EXPECT_GT(info.SystemMemoryMb(), 0);
    EXPECT_GT(info.ProcessorCount(), 0);
    EXPECT_FALSE(info.ProcessorType().empty());
    EXPECT_NE(info.OperatingSystem(), "unknown");
#if defined(__linux__)
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(info.OperatingSystem().rfind("Linux ", 0), 0u) << info.OperatingSystem();
#endif
    EXPECT_EQ(info.GraphicsDeviceName(), "unknown") << "until the renderer says";
    EXPECT_EQ(info.GraphicsMemoryMb(), 0);
}

TEST(DeviceInfo, GraphicsDeviceIsWhatTheRendererSets) {
    DeviceInfo info(DeviceFacts{});
    info.SetGraphicsDevice("Mesa llvmpipe", 512);
    EXPECT_EQ(info.GraphicsDeviceName(), "Mesa llvmpipe");
    EXPECT_EQ(info.GraphicsMemoryMb(), 512);
    // An empty name falls back to "unknown" and a negative size to 0, the same values as before a
    // renderer has reported.
    info.SetGraphicsDevice("", -3);
    EXPECT_EQ(info.GraphicsDeviceName(), "unknown");
    EXPECT_EQ(info.GraphicsMemoryMb(), 0);
}

TEST(DeviceInfo, ParsesCpuInfoOfSeveralMachines) {
    struct Case {
        const char* name;
        const char* text;
        const char* type;
        int mhz;
    };
    // The first processor's entries count: 3792.874 is rounded to 3793 and the later 2200 is
    // ignored. Without a model name the Hardware line gives the type, not the capitalised
    // Processor line. A line without a colon, a speed that is no number and a blank value leave
    // the defaults, an empty type and 0 MHz.
    const Case cases[] = {
        {"x86",
         "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X 8-Core "
         "Processor\ncpu MHz\t\t: 3792.874\n\nprocessor\t: 1\nmodel name\t: AMD Ryzen 7 5800X "
         "8-Core Processor\ncpu MHz\t\t: 2200.000\n",
         "AMD Ryzen 7 5800X 8-Core Processor", 3793},
        {"older ARM board",
         "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 38.40\n"
         "Hardware\t: BCM2835\nRevision\t: a02082\n",
         "BCM2835", 0},
        {"ARM without a model", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd08\n", "", 0},
        {"empty", "", "", 0},
        {"damaged", "model name\ncpu MHz\t: fast\n:::\nmodel name :  \n", "", 0},
    };
    for (const Case& c : cases) {
        const DeviceInfo::CpuInfo cpu = DeviceInfo::ParseCpuInfo(c.text);
        EXPECT_EQ(cpu.type, c.type) << c.name;
        EXPECT_EQ(cpu.mhz, c.mhz) << c.name;
    }
}

TEST(DeviceInfo, OpensOnlyHttpAndHttpsAddresses) {
    Log::SetEchoToStderr(false);
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/furrow", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=1#c", true},
        {"https://example.com:8443", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"ftp://example.com/file", false},
        {"example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://exa mple.com", false},
        {"https://example.com\n--new-window", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        DeviceInfo info(DeviceFacts{});
        std::vector<std::string> opened;
        // Takes the place of the browser and reports success, so the result of OpenUrl depends on
        // the address alone.
        info.SetUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        LogCapture log;
        EXPECT_EQ(info.OpenUrl(c.url), c.opens) << c.url;
        // An accepted address arrives once and unchanged, with its capitals, query and fragment. A
        // refused one must not reach the opener at all.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url;
        EXPECT_EQ(log.Count("OpenUrl: refused"), c.opens ? 0 : 1) << c.url;
    }
}

TEST(DeviceInfo, AFailingBrowserIsReportedNotHidden) {
    DeviceInfo info(DeviceFacts{});
    // The address passes the check here; the false comes from the opener, and OpenUrl has to hand
    // it on and name the address in the log.
    info.SetUrlOpener([](const std::string&) { return false; });
    LogCapture log;
    EXPECT_FALSE(info.OpenUrl("https://example.com"));
    EXPECT_TRUE(log.Contains("did not take \"https://example.com\""));
}

TEST(DeviceInfo, HeapMemoryCountersAreConsistent) {
    const AllocatorMemory m = DeviceInfo::HeapMemory();
    // The unused bytes are a part of the reserved ones. The comparison also holds where both
    // counters are 0.
    EXPECT_GE(m.reservedBytes, m.unusedReservedBytes);
}

// ---------------------------------------------------------------- screen

TEST(Screen, OrientationFollowsTheWindowShapeAndTheDisplaysTurn) {
    struct Case {
        int width, height;
        ScreenOrientation display, expected;
    };
    using O = ScreenOrientation;
    // The window's shape decides between landscape and portrait, and a square counts as landscape.
    // The display's turn is used only if it has the same shape, to tell apart the two ways round;
    // otherwise the result is LandscapeLeft or Portrait.
    const Case cases[] = {
        {1280, 720, O::Unknown, O::LandscapeLeft},
        {720, 1280, O::Unknown, O::Portrait},
        {1000, 1000, O::Unknown, O::LandscapeLeft},
        {2400, 1080, O::LandscapeRight, O::LandscapeRight},
        {1080, 2400, O::PortraitUpsideDown, O::PortraitUpsideDown},
        // a landscape window on a monitor turned to portrait is still landscape
        {1280, 720, O::Portrait, O::LandscapeLeft},
        {720, 1280, O::LandscapeLeft, O::Portrait},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.SetSize(c.width, c.height);
        screen.SetDisplayOrientation(c.display);
        EXPECT_EQ(screen.Orientation(), c.expected) << c.width << "x" << c.height;
    }
}

TEST(Screen, AMinimisedWindowKeepsItsLastSize) {
    Screen screen;
    screen.SetSize(1920, 1080);
    // A size of 0 by 0 is dropped, so code that scales by the height goes on with 1080.
    screen.SetSize(0, 0);
    EXPECT_EQ(screen.Width(), 1920);
    EXPECT_EQ(screen.Height(), 1080);
}

TEST(Screen, TouchTargetsFollowTheHeightAndStayAFingerWide) {
    struct Case {
        int height;
        float dpi, reference, expected;
    };
    // The size is reference * height / 1080, but not less than 7 mm at the given dpi. At 508 dpi,
    // 20 px make a millimetre: 60 * 720 / 1080 = 40 is raised to 140, while 300 * 1440 / 1080 =
    // 400 stays. A dpi of 0 sets no minimum.
    const Case cases[] = {
        {1080, 0, 100, 100},    // the reference screen
        {720, 0, 150, 100},     // scaled with the height
        {2160, 0, 100, 200},    // and up
        {720, 96, 150, 100},    // a desktop monitor: 7 mm is 26 px, less than the scaled size
        {720, 508, 60, 140},    // a dense phone: 7 mm at 508 dpi is 140 px
        {1440, 508, 300, 400},  // already larger than the minimum
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.SetSize(c.height * 16 / 9, c.height);
        screen.SetDpi(c.dpi);
        EXPECT_NEAR(screen.TouchTargetSize(c.reference), c.expected, 1e-3f)
            << c.height << " px high at " << c.dpi << " dpi";
    }
}

// Writes each call as text into a list owned by the test, because the screen takes the backend
// over and the test could not ask it afterwards.
struct RecordingScreenBackend : ScreenBackend {
    std::vector<std::string>* calls;
    explicit RecordingScreenBackend(std::vector<std::string>* c) : calls(c) {}
    void ApplySleepTimeout(int t) override { calls->push_back("sleep " + std::to_string(t)); }
    void ApplyOrientation(ScreenOrientation o) override {
        calls->push_back("orientation " + std::to_string(static_cast<int>(o)));
    }
};

TEST(Screen, SettingsReachTheBackendAndBadValuesAreRefused) {
    Log::SetEchoToStderr(false);
    Screen screen;
    screen.SetSleepTimeout(SleepTimeout::NeverSleep);  // before the window exists
    std::vector<std::string> calls;
    screen.SetBackend(std::make_unique<RecordingScreenBackend>(&calls));
    const std::string landscapeLeft =
        "orientation " + std::to_string(static_cast<int>(ScreenOrientation::LandscapeLeft));
    // The orientation comes first and is sent although no one has set it, with LandscapeLeft as
    // its default. NeverSleep arrives as -1, so a negative timeout is not wrong in itself.
    EXPECT_EQ(calls, (std::vector<std::string>{landscapeLeft, "sleep -1"}))
        << "settings made earlier are applied when the backend arrives";

    calls.clear();
    screen.SetOrientation(ScreenOrientation::Portrait);
    screen.SetSleepTimeout(30);
    LogCapture log;
    // -7 and Unknown must leave the earlier settings in force and add nothing to the backend's
    // calls. Each writes one log line.
    screen.SetSleepTimeout(-7);
    screen.SetOrientation(ScreenOrientation::Unknown);
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "orientation " + std::to_string(static_cast<int>(ScreenOrientation::Portrait)),
                  "sleep 30"}));
    EXPECT_EQ(screen.SleepTimeoutSetting(), 30);
    EXPECT_EQ(screen.RequestedOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
}  // namespace furrow::test
