// The furrow executable in a real window under a virtual X server (see with-xvfb.sh), played
// with scripted fingers on the placeholder scenes: the whole way through the menu into a level
// and home at 1280x720, and the garage at a phone's 2400x1080; the trace says where the run
// went and the screenshots what it showed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/GameTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/render/Image.h"
#include "platform/ui/Ui.h"

namespace furrow::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFps = 10;  // frames a second of the runs (fixed frame time)

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window pixels, y down
    glm::ivec2 Centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// Where the scenes put their elements on a screen of this size, from their own layout.
std::map<std::string, Box> Layout(glm::vec2 screen, const std::vector<std::string>& paths) {
    RegisterAllTypes();
    auto assets = std::make_shared<Assets>(FURROW_TEST_DATA "/frontend");
    RegisterAllAssetLoaders(*assets);
    std::map<std::string, Box> out;
    for (const char* scene : {"scenes/menu.scene.json", "scenes/level.scene.json"}) {
        World world(assets);
        world.AddSystem(std::make_unique<UiSystem>())->SetScreenSize(screen);
        EXPECT_TRUE(world.LoadSceneFileNow(scene)) << world.LastLoadError();
        world.ForEachObject([&](Object& o) {
            for (const std::string& p : paths)
                if (o.Path() == p)
                    if (const auto* rt = o.GetComponent<RectTransform>()) {
                        const UiRect r = rt->ScreenRect(screen);
                        out[p] = {static_cast<int>(r.min.x), static_cast<int>(screen.y - r.max.y),
                                  static_cast<int>(r.max.x), static_cast<int>(screen.y - r.min.y)};
                    }
        });
    }
    for (const std::string& p : paths) EXPECT_TRUE(out.count(p)) << p;
    return out;
}

// Pixels of the box whose colour is within tolerance of rgb, as a share.
double Share(const Image& image, const Box& b, glm::ivec3 rgb, int tolerance = 12) {
    int n = 0, total = 0;
    for (int y = b.y0 + 4; y < b.y1 - 4; ++y)
        for (int x = b.x0 + 4; x < b.x1 - 4; ++x) {
            const std::uint8_t* p = image.At(x, y);
            ++total;
            if (std::abs(p[0] - rgb.r) <= tolerance && std::abs(p[1] - rgb.g) <= tolerance &&
                std::abs(p[2] - rgb.b) <= tolerance)
                ++n;
        }
    return total ? static_cast<double>(n) / total : 0.0;
}

class MenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs a display: run through tests/render/with-xvfb.sh";
        Log::SetEchoToStderr(false);
        dir = fs::temp_directory_path() / ("furrow-menuwindow-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Preferences::Open(dir / "prefs.sqlite3")->SetInt("TotalCoins", 5000);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game in a window of this size with taps ("tap FRAME:X,Y" lines) and returns the
    // last frame; the trace is left in trace.
    std::optional<Image> Run(glm::ivec2 size, const std::vector<std::string>& input, int frames,
                             const std::string& extra = "") {
        std::ofstream(dir / "input.txt") << [&] {
            std::string s;
            for (const auto& l : input) s += l + "\n";
            return s;
        }();
        const fs::path png = dir / "shot.png";
        const std::string command =
            std::string("'") + FURROW_EXE + "' --window " + std::to_string(size.x) + "x" +
            std::to_string(size.y) + " --quality 0 --fixed-dt " + std::to_string(1.0 / kFps) +
            " --scene 0 --assets '" + FURROW_TEST_DATA + "/frontend' --data-dir '" + dir.string() +
            "' --input '" + (dir / "input.txt").string() + "' --frames " + std::to_string(frames) +
            " --trace '" + (dir / "trace.txt").string() + "' --screenshot '" + png.string() + "' " +
            extra + " > '" + (dir / "out.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream t(dir / "trace.txt");
        trace.assign(std::istreambuf_iterator<char>(t), std::istreambuf_iterator<char>());
        std::string error;
        auto image = ReadImageFile(png, &error);
        EXPECT_TRUE(image) << error;
        if (image && (image->width != size.x || image->height != size.y)) return std::nullopt;
        return image;
    }
    static std::string Tap(int frame, glm::ivec2 at) {
        return "tap " + std::to_string(frame) + ":" + std::to_string(at.x) + "," +
               std::to_string(at.y);
    }
    // The frame of the first trace line with the text at or after frame from, or -1.
    int TraceFrame(const std::string& text, int from = 0) const {
        std::istringstream in(trace);
        std::string line;
        while (std::getline(in, line)) {
            int frame = -1;
            if (std::sscanf(line.c_str(), "frame %d", &frame) == 1 && frame >= from &&
                line.find(text) != std::string::npos)
                return frame;
        }
        return -1;
    }

    fs::path dir;
    std::string trace;
};

TEST_F(MenuWindow, ThroughEveryScreenIntoALevelAndHomeAt1280x720) {
    const glm::vec2 screen{1280, 720};
    auto l = Layout(
        screen,
        {"Menu/MainMenu/Settings", "Menu/Settings/Volume Page/Music_OFF", "Menu/Settings/Close",
         "Menu/MainMenu/Play", "Menu/MainMenu/Coins", "Menu/VehicleSelection/Next",
         "Menu/VehicleSelection/Buy", "Menu/VehicleSelection/Select",
         "Menu/ModeSelection/Tug of War", "Menu/LevelSelection/Mode 1 List/Content/Level 1",
         "UI/InGameScreen/Engine Start", "UI/InGameScreen/Pause", "UI/PauseScreen/Home"});
    // Twenty frames a second; each screen gets time for its transition (and, online, an
    // interstitial) before the next tap. Times in seconds.
    auto at = [&](double seconds, const char* path) {
        return Tap(static_cast<int>(seconds * kFps), l[path].Centre());
    };
    const std::vector<std::string> taps = {
        at(0.7, "Menu/MainMenu/Settings"),
        at(1.5, "Menu/Settings/Volume Page/Music_OFF"),
        at(1.85, "Menu/Settings/Close"),
        at(2.7, "Menu/MainMenu/Play"),
        at(4.2, "Menu/VehicleSelection/Next"),
        at(5.5, "Menu/VehicleSelection/Buy"),
        at(6.7, "Menu/VehicleSelection/Select"),
        at(7.7, "Menu/ModeSelection/Tug of War"),
        at(8.7, "Menu/LevelSelection/Mode 1 List/Content/Level 1"),
        at(12.7, "UI/InGameScreen/Engine Start"),
        at(14.7, "UI/InGameScreen/Pause"),
        at(15.3, "UI/PauseScreen/Home"),
    };
    auto image = Run({1280, 720}, taps, static_cast<int>(19.3 * kFps), "--stats");
    ASSERT_TRUE(image);
    const int menu = TraceFrame("scene 1 scenes/menu.scene.json");
    EXPECT_GE(menu, 0) << trace;
    EXPECT_GT(TraceFrame("pref MusicMute int 0"), menu) << trace;
    const int bought = TraceFrame("pref Vehicles1 int 1");
    EXPECT_GT(bought, 5.5 * kFps) << trace;
    EXPECT_EQ(TraceFrame("pref TotalCoins int 2000"), bought) << "in the same frame: " << trace;
    const int level = TraceFrame("scene 2 scenes/level.scene.json");
    EXPECT_GT(level, 8.7 * kFps) << trace;
    EXPECT_GT(TraceFrame("state Pause", level), level) << trace;
    EXPECT_GT(TraceFrame("scene 1 scenes/menu.scene.json", level), level) << "home: " << trace;

    // Back on the main menu: its green Play button and the coin total, white on the panel.
    EXPECT_GT(Share(*image, l["Menu/MainMenu/Play"], {57, 140, 64}, 20), 0.5);
    const Box coins = l["Menu/MainMenu/Coins"];
    EXPECT_GT(1.0 - Share(*image, coins, {62, 79, 102}, 40), 0.03) << "digits drawn";
    // The overlay's pale yellow lines down the left, below the banners.
    EXPECT_GT(Share(*image, {10, 90, 420, 400}, {255, 255, 153}, 40), 0.01) << "the overlay";
}

TEST_F(MenuWindow, TheGarageAtAPhonesTwentyFourHundredByTenEighty) {
    const glm::vec2 screen{2400, 1080};
    auto l = Layout(screen, {"Menu/MainMenu/Play", "Menu/VehicleSelection/Next",
                             "Menu/VehicleSelection/Buy", "Menu/VehicleSelection/Price",
                             "Menu/VehicleSelection/Specs", "Menu/VehicleSelection/Back"});
    for (const auto& [path, b] : l)
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 2400 && b.y1 <= 1080) << path;
    auto image = Run({2400, 1080},
                     {Tap(kFps, l["Menu/MainMenu/Play"].Centre()),
                      Tap(kFps * 2, l["Menu/VehicleSelection/Next"].Centre())},
                     kFps * 4);
    ASSERT_TRUE(image);
    EXPECT_GT(Share(*image, l["Menu/VehicleSelection/Buy"], {242, 191, 38}, 20), 0.5)
        << "the yellow buy button of a vehicle not owned";
    EXPECT_GT(Share(*image, l["Menu/VehicleSelection/Back"], {184, 51, 38}, 20), 0.5);
    const Box price = l["Menu/VehicleSelection/Price"];
    int yellow = 0;
    for (int y = price.y0; y < price.y1; ++y)
        for (int x = price.x0; x < price.x1; ++x)
            if (const std::uint8_t* p = image->At(x, y); p[0] > 200 && p[1] > 180 && p[2] < 60)
                ++yellow;
    EXPECT_GT(yellow, 400) << "the price of an affordable vehicle, in yellow";
}

}  // namespace
}  // namespace furrow::test
