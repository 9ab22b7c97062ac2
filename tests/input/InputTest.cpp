/*
 * Checks how raw key, finger, mouse, scroll and tilt reports turn into the state a game reads each
 * frame. The tests follow one rhythm: feed reports to the input system, step the world by one
 * frame, then read the result, because reports are gathered between frames and latched when the
 * world steps. Much of the checking concerns what happens when several reports fall between two
 * frames, and how long an edge or an ended touch stays visible. The last two tests need no world
 * and check the axis conversion and the enum names directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr float kFrame = 0.1f;  // seconds

// Each test gets a fresh world holding one input system. The world member must stay declared
// before the reference, since members are initialised in that order and the reference is filled
// from the world.
class InputTest : public ::testing::Test {
public:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void Frame() { world.Step(kFrame); }
    World world;
    Input& input = *world.AddSystem(std::make_unique<Input>());
};

// A script of key reports between frames, and what each frame then reads for one key.
struct KeyFrame {
    // Fed in this order before the frame, so a press followed by a release is a tap, and a release
    // followed by a press is a renewed press.
    std::vector<std::pair<bool, Key>> reports;  // true: press, false: release
    bool held, down, up;
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrameAndQuickTapsAreNotLost) {
    const std::vector<KeyFrame> frames = {
        {{}, false, false, false},
        {{{true, Key::Space}}, true, true, false},
        {{}, true, false, false},
        {{{true, Key::Space}}, true, false, false},  // a repeat is no new press
        {{{false, Key::Space}}, false, false, true},
        {{}, false, false, false},
        // pressed and released between two frames: down in one frame, up in the next
        {{{true, Key::Space}, {false, Key::Space}}, true, true, false},
        {{}, false, false, true},
        // released and pressed again between frames while held
        {{{true, Key::Space}}, true, true, false},
        {{{false, Key::Space}, {true, Key::Space}}, false, false, true},
        {{}, true, true, false},
        {{{false, Key::Space}}, false, false, true},
    };
    // Key state carries over from row to row, so the rows form one continuous story and cannot be
    // reordered or removed singly. The trace names the row that failed.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (auto [press, key] : frames[i].reports)
            press ? input.PressKey(key) : input.ReleaseKey(key);
        Frame();
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(input.GetKey(Key::Space), frames[i].held);
        EXPECT_EQ(input.GetKeyDown(Key::Space), frames[i].down);
        EXPECT_EQ(input.GetKeyUp(Key::Space), frames[i].up);
    }
    // None and Count are not real keys; reading them must give false rather than touch some key's
    // state.
    EXPECT_FALSE(input.GetKey(Key::None));
    EXPECT_FALSE(input.GetKeyDown(Key::Count));
}

// Each key gets three frames: pressed, still held, released. The last one clears the key, so the
// next key in the list starts from rest.
TEST_F(InputTest, PauseIsEscapePOrBackPressedThisFrame) {
    for (Key key : {Key::Escape, Key::P, Key::Back}) {
        input.PressKey(key);
        Frame();
        EXPECT_TRUE(input.PausePressed()) << KeyName(key);
        Frame();
        EXPECT_FALSE(input.PausePressed()) << "held is no new pause: " << KeyName(key);
        input.ReleaseKey(key);
        Frame();
    }
    // Space is the counter-example: a fresh press of another key must not pause.
    input.PressKey(Key::Space);
    Frame();
    EXPECT_FALSE(input.PausePressed());
}

TEST_F(InputTest, KeyAxesFromArrowsAndWasd) {
    struct Case {
        std::vector<Key> held;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::D}, 1, 0},
        {{Key::Left}, -1, 0},
        {{Key::A}, -1, 0},
        {{Key::Up}, 0, 1},
        {{Key::W}, 0, 1},
        {{Key::Down}, 0, -1},
        {{Key::S}, 0, -1},
        {{Key::Left, Key::Right}, 0, 0},
        {{Key::A, Key::Right}, 0, 0},
        {{Key::W, Key::D}, 1, 1},
        {{Key::Up, Key::W}, 0, 1},  // two keys of one direction are still 1
    };
    for (const Case& c : cases) {
        // The previous case's keys are let go without a frame in between. A key used by both cases
        // is thus released and pressed again at once, reads as up for one frame and goes down in
        // the next; the ten frames below leave room for that delay.
        input.ReleaseAllKeys();
        for (Key k : c.held) input.PressKey(k);
        for (int i = 0; i < 10; ++i) Frame();  // a second: the smoothed axes have arrived
        std::string keys;
        for (Key k : c.held) keys += std::string(KeyName(k)) + " ";
        SCOPED_TRACE(keys);
        // The raw axis is the plain sum of directions, so Left and Right together give 0. The
        // smoothed axis moves 0.3 a frame, so it reaches 1 from rest in four frames and must stop
        // there instead of overshooting.
        EXPECT_EQ(input.GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(input.GetAxisRaw("Vertical"), c.vertical);
        EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, SmoothedAxisRampsReturnsAndSnapsThroughRestOnReversal) {
    input.PressKey(Key::Right);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);  // 3 per second
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.6f, 1e-5f);
    // With no key held the axis goes back towards 0 at the same rate it rose: 0.6 - 0.3 = 0.3.
    input.ReleaseKey(Key::Right);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
    // The axis stands at 0.3 when the opposite key goes down. Without the snap this frame would
    // only bring it to 0; with it, the full step of 0.3 counts from rest and gives -0.3.
    input.PressKey(Key::Left);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f) << "snaps to 0, then moves";
    // The axis runs on real time: a paused game still reads the keys.
    world.GetTime().SetTimeScale(0.0f);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.6f, 1e-5f);
}

TEST_F(InputTest, ScrollWheelAxisIsThisFramesNotchesAndResets) {
    // Reports within one frame add up: 1 + 2 = 3 notches, and the axis gives 0.1 for each notch,
    // hence 0.3.
    input.ScrollMouse(1.0f);
    input.ScrollMouse(2.0f);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(input.MouseScrollNotches(), 3.0f);
    // A frame without a scroll report reads exactly 0, as the axis is neither held nor smoothed.
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
    input.ScrollMouse(-1.0f);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), -0.1f);
}

// The smoothed and the raw read share one warning for the name, so code that polls a misspelt axis
// every frame does not flood the log.
TEST_F(InputTest, UnknownAxisReadsZeroWithOneLogLine) {
    LogCapture log;
    EXPECT_EQ(input.GetAxis("Throttle"), 0.0f);
    EXPECT_EQ(input.GetAxisRaw("Throttle"), 0.0f);
    EXPECT_EQ(log.Count("no axis named \"Throttle\""), 1);
}

// Renders the touches as "id:phase" pairs in list order, for example "0:ended 1:stationary", so
// one string comparison checks the count, ids, phases and order together.
std::string Phases(const Input& input) {
    std::string s;
    // Indexed by the numeric value of TouchPhase, so the order and number of these names must
    // match that enum.
    static const char* kNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (const Touch& t : input.Touches())
        s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" +
             kNames[static_cast<int>(t.phase)];
    return s;
}

TEST_F(InputTest, TouchPhasesAndDeltasOverFrames) {
    // The device is 7 and its finger number 100, yet the touch reads as id 0: games see small ids
    // handed out by the input system, not the platform's numbers.
    input.PressFinger(7, 100, {10, 20});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(Phases(input), "0:began");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(10, 20));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0, 0));
    EXPECT_FALSE(input.GetTouch(0).fromMouse);

    Frame();
    EXPECT_EQ(Phases(input), "0:stationary");

    input.MoveFinger(7, 100, {15, 20});
    input.MoveFinger(7, 100, {18, 24});  // two reports in one frame are one move
    // The delta spans the whole frame, from (10, 20) to (18, 24), which makes (8, 4). The
    // intermediate point (15, 20) does not show.
    Frame();
    EXPECT_EQ(Phases(input), "0:moved");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(18, 24));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(8, 4));

    // The lift also moved the finger by 2, but a touch has one phase per frame and Ended wins; the
    // movement is still found in the delta.
    input.ReleaseFinger(7, 100, {20, 24});
    Frame();
    EXPECT_EQ(Phases(input), "0:ended");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(2, 0));
    // An ended touch is listed for just one frame, then drops out.
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, MultiTouchIdsAreStableAndReuseTheLowestFree) {
    input.PressFinger(1, 50, {0, 0});
    input.PressFinger(1, 51, {100, 0});
    Frame();
    EXPECT_EQ(Phases(input), "0:began 1:began");
    input.ReleaseFinger(1, 50, {0, 0});
    // Finger 50 of device 1 is ending in this same frame and still holds id 0, and id 1 is taken,
    // so this finger gets 2.
    input.PressFinger(2, 50, {200, 0});  // same finger number on another device: another finger
    Frame();
    EXPECT_EQ(Phases(input), "0:ended 1:stationary 2:began")
        << "an id is not reused in the frame its touch ends";
    input.PressFinger(1, 52, {300, 0});
    Frame();
    // Id 0 is free again, but the new touch goes to the end of the list: the order is that of
    // beginning, not of ids.
    EXPECT_EQ(Phases(input), "1:stationary 2:stationary 0:began");
    // GetTouch takes a position in the list, not a finger id. Index 1 here is the touch with id 2,
    // which went down at (200, 0).
    EXPECT_EQ(input.GetTouch(1).position, glm::vec2(200, 0));
}

TEST_F(InputTest, AtMostTenFingersAndTheOthersAreIgnoredUntilTheyLift) {
    LogCapture log;
    // Only the first ten presses get a touch. The other 9990 are still down as far as the platform
    // knows, so later reports about them will arrive and must be harmless.
    for (int f = 0; f < 10000; ++f) input.PressFinger(1, f, {float(f % 1000), 0});
    Frame();
    EXPECT_EQ(Phases(input),
              "0:began 1:began 2:began 3:began 4:began 5:began 6:began 7:began 8:began 9:began");
    // What the ignored fingers do later changes nothing; the tenth of those down lifting frees
    // the lowest id for the next finger.
    input.MoveFinger(1, 9999, {5, 5});
    input.ReleaseFinger(1, 9999, {5, 5});
    input.ReleaseFinger(1, 3, {3, 0});
    Frame();
    // Still ten, because the lifted finger is listed as Ended for this frame.
    EXPECT_EQ(input.TouchCount(), 10);
    EXPECT_EQ(input.GetTouch(3).phase, TouchPhase::Ended);
    input.PressFinger(1, 20000, {7, 7});
    Frame();
    ASSERT_EQ(input.TouchCount(), 10);
    // The nine touches left fill indices 0 to 8, so the new one is at index 9, with the freed id
    // 3.
    EXPECT_EQ(input.GetTouch(9).fingerId, 3);
    EXPECT_EQ(input.GetTouch(9).position, glm::vec2(7, 7));

    // Taps that come and go between two frames are held to the same bound.
    input.CancelAllTouches();
    // The first frame shows the touches as cancelled and the second drops them, so the taps below
    // find all ten places free.
    Frame();
    Frame();
    for (int f = 0; f < 10000; ++f) {
        input.PressFinger(2, f, {1, 1});
        input.ReleaseFinger(2, f, {1, 1});
    }
    Frame();
    EXPECT_EQ(input.TouchCount(), 10);
    // Each accepted tap began in the frame before and ends in this one, although both reports came
    // before either frame.
    Frame();
    EXPECT_EQ(Phases(input),
              "0:ended 1:ended 2:ended 3:ended 4:ended 5:ended 6:ended 7:ended "
              "8:ended 9:ended");
    // Both floods went over the limit, yet the warning appears once, not once for each ignored
    // finger.
    EXPECT_EQ(log.Count("more than 10 fingers"), 1);
}

// Four reports arrive before the first frame, but a touch shows only one step per frame. The first
// tap takes two frames, and the second press of the same finger waits until that has ended, then
// begins as a new touch that gets id 0 again.
TEST_F(InputTest, TapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    input.PressFinger(1, 5, {40, 40});
    input.MoveFinger(1, 5, {42, 40});
    input.ReleaseFinger(1, 5, {44, 40});
    input.PressFinger(1, 5, {90, 90});  // and down again before the frame
    Frame();
    EXPECT_EQ(Phases(input), "0:began");
    Frame();
    EXPECT_EQ(Phases(input), "0:ended");
    // The ended touch stands where the finger lifted, not where it went down or at the second
    // press.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(44, 40));
    Frame();
    EXPECT_EQ(Phases(input), "0:began");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(90, 90));
}

TEST_F(InputTest, CancelEndsEveryTouchAndMovesOfUnknownFingersAreIgnored) {
    input.PressFinger(1, 1, {0, 0});
    // The left button adds a second touch, so the cancel is checked on a finger and on the mouse
    // at once.
    input.PressMouseButton(MouseButton::Left, {5, 5});
    Frame();
    // Neither finger was ever pressed. The reports must not create a touch, which would show up as
    // a third entry below.
    input.MoveFinger(1, 99, {3, 3});
    input.ReleaseFinger(1, 98, {3, 3});
    input.CancelAllTouches();
    Frame();
    EXPECT_EQ(Phases(input), "0:cancelled 1:cancelled");
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
    // The mouse button is still down, but its finger was taken away until it is pressed again.
    input.MoveMouse({9, 9});
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, MouseLeftButtonActsAsAFinger) {
    // Moving without a button held makes no touch: a mouse can hover, a finger cannot.
    input.MoveMouse({30, 40});
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
    input.PressMouseButton(MouseButton::Left, {30, 40});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_TRUE(input.GetTouch(0).fromMouse);
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
    input.MoveMouse({35, 40});
    Frame();
    EXPECT_EQ(Phases(input), "0:moved");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5, 0));
    // The pointer's own movement is reported alongside the touch and agrees with its delta.
    EXPECT_EQ(input.MouseDelta(), glm::vec2(5, 0));
    input.ReleaseMouseButton(MouseButton::Left, {35, 40});
    Frame();
    EXPECT_EQ(Phases(input), "0:ended");
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
    // Other buttons are buttons, not fingers.
    input.PressMouseButton(MouseButton::Right, {35, 40});
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Right));
}

TEST_F(InputTest, LatchListenersSeeTheFramesTouchesBeforeComponentsRun) {
    std::vector<std::string> seen;
    // The listener runs inside the world's step, when the frame count has already advanced and the
    // touches are latched, so the first entry reads "1 0:began". Two entries after two frames show
    // that it is called once per frame.
    input.AddLatchListener([&](const Input& in) {
        seen.push_back(std::to_string(world.GetTime().FrameCount()) + " " + Phases(in));
    });
    input.PressFinger(1, 1, {0, 0});
    Frame();
    input.ReleaseFinger(1, 1, {0, 0});
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"1 0:began", "2 0:ended"}));
}

// With no touches, index 0 is already one past the end. Each bad call logs, unlike the unknown
// axis, so two calls give two lines.
TEST_F(InputTest, GetTouchOutOfRangeIsACancelledBlankWithALogLine) {
    LogCapture log;
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(input.GetTouch(-1).phase, TouchPhase::Cancelled);
    EXPECT_EQ(log.Count("no touch"), 2);
}

TEST_F(InputTest, KeyTiltStandsInForTheAccelerometerOnADesktop) {
    ASSERT_TRUE(input.AccelerometerAvailable());
    input.PressKey(Key::L);
    Frame();
    EXPECT_EQ(input.Acceleration(), glm::vec3(0.0f)) << "off until the game switches it on";

    // L has been held since before the switch, so the tilt follows the held key and needs no new
    // press.
    input.SetAccelerometerEnabled(true);
    for (int i = 0; i < 5; ++i) Frame();  // 0.5 s at 180 degrees/s: the full 45 degrees
    const glm::vec3 right = input.Acceleration();
    // A turn of 45 degrees moves gravity from straight into the screen to halfway sideways: x =
    // sin 45° and z = -cos 45°, both about 0.707 in size, with the total still 1 g.
    EXPECT_NEAR(right.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(right.z, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(glm::length(right), 1.0f, 1e-5f);

    input.ReleaseKey(Key::L);
    Frame();
    const float returning = input.Acceleration().x;
    EXPECT_GT(returning, 0.0f);
    EXPECT_LT(returning, right.x) << "returns smoothly, not at once";
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NEAR(input.Acceleration().x, 0.0f, 1e-6f);
    EXPECT_NEAR(input.Acceleration().z, -1.0f, 1e-6f) << "flat, face up";

    input.PressKey(Key::J);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NEAR(input.Acceleration().x, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(InputTest, AccelerometerOverrideAndSources) {
    input.SetAccelerometerEnabled(true);
    input.SetAccelerationOverride(glm::vec3(0.25f, -0.5f, -0.8f));
    // No frame has run since the override was set, so it does not wait for the next sample.
    EXPECT_EQ(input.Acceleration(), glm::vec3(0.25f, -0.5f, -0.8f)) << "effective at once";
    Frame();
    EXPECT_EQ(input.Acceleration(), glm::vec3(0.25f, -0.5f, -0.8f));
    // Switching off beats the override: the reading is zero even though the override is still set.
    // It is removed afterwards so that the source tests below see real samples.
    input.SetAccelerometerEnabled(false);
    EXPECT_EQ(input.Acceleration(), glm::vec3(0.0f));
    input.SetAccelerationOverride(std::nullopt);

    // Notes each SetEnabled call and returns the time step as its x reading, which lets the test
    // see what the input system passes in. The list lives outside because the input system takes
    // ownership of the source.
    struct Recording : AccelerometerSource {
        std::vector<bool>* enabled;
        explicit Recording(std::vector<bool>* e) : enabled(e) {}
        void SetEnabled(bool on) override { enabled->push_back(on); }
        glm::vec3 Sample(const Input&, float dt) override { return {dt, 0, 0}; }
    };
    std::vector<bool> calls;
    input.SetAccelerometerSource(std::make_unique<Recording>(&calls));
    input.SetAccelerometerEnabled(true);
    Frame();
    EXPECT_FLOAT_EQ(input.Acceleration().x, kFrame) << "sampled with the frame's real time";
    input.SetAccelerometerEnabled(false);
    // The first false comes from installing the source while the accelerometer is off: a new
    // source is told the current state at once. The other two are the explicit switches.
    EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));

    // With no source, switching on is still allowed, but the accelerometer reports itself
    // unavailable and reads zero.
    input.SetAccelerometerSource(nullptr);
    input.SetAccelerometerEnabled(true);
    Frame();
    EXPECT_FALSE(input.AccelerometerAvailable());
    EXPECT_EQ(input.Acceleration(), glm::vec3(0.0f));
}

TEST(AccelerometerAxes, DeviceReadingsTurnWithTheScreen) {
    // Held upright in each orientation, gravity points to the screen's bottom.
    struct Case {
        ScreenOrientation orientation;
        glm::vec3 device;  // gravity on the device's own axes
    };
    const Case cases[] = {
        {ScreenOrientation::Portrait, {0, -1, 0}},
        {ScreenOrientation::PortraitUpsideDown, {0, 1, 0}},
        {ScreenOrientation::LandscapeLeft, {-1, 0, 0}},  // right edge up: its left edge is down
        {ScreenOrientation::LandscapeRight, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The turn is about the axis through the screen. In LandscapeLeft, for instance, the
        // device's -x becomes the screen's -y, so (-1, 0, 0) reads (0, -1, 0).
        const glm::vec3 screen = ToScreenAxes(c.device, c.orientation);
        EXPECT_EQ(screen, glm::vec3(0, -1, 0)) << static_cast<int>(c.orientation);
    }
    // Lying flat, gravity runs along the turning axis, so z passes through unchanged.
    EXPECT_EQ(ToScreenAxes({0, 0, -1}, ScreenOrientation::LandscapeLeft), glm::vec3(0, 0, -1));
}

TEST(InputTypes, KeyNamesRoundTripAndNameTheEnumsInFiles) {
    // Starts at 1 to leave out the value 0 and runs up to Count, so a key added to the enum
    // without a name of its own fails here.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        const auto key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("NoSuchKey"), Key::None);
    // EnumName is asked only after the input types are registered.
    RegisterOnce({&RegisterInputTypes});
    EXPECT_EQ(EnumName(Key::Escape), "Escape");
    EXPECT_EQ(EnumName(TouchPhase::Stationary), "Stationary");
}

}  // namespace
}  // namespace furrow::test
