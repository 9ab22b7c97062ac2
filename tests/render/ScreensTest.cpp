// The game as a player sees it, in a real window under a virtual X server (see with-xvfb.sh):
// screenshots of the main menu, the garage, a level and its win screen, each checked for the
// colours of its layout where the layout itself puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Image.h"
#include "platform/ui/Ui.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr float kWidth = 1280.0f, kHeight = 720.0f;

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Where a scene's interface puts its elements in the runner's 1280x720 window (y down), from
// the scene's own layout, shown or not.
class Layout {
public:
    explicit Layout(int buildIndex) {
        Log::SetEchoToStderr(false);
        RegisterOnce({&RegisterAllTypes});
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        world_ = std::make_unique<World>(assets);
        systems_ = std::make_unique<GameSystems>(*world_, std::filesystem::temp_directory_path(),
                                                 nullptr, std::make_unique<NullRenderDevice>(), 0);
        systems_->Ui().SetScreenSize({kWidth, kHeight});
        std::string error;
        auto list = assets->ReadBuildList(&error);
        EXPECT_TRUE(list) << error;
        if (list) world_->SetBuildList(*list);
        EXPECT_TRUE(world_->LoadSceneNow(buildIndex)) << world_->LastLoadError();
    }
    // A point of the element, in shares of its rect from its lower left (0.5, 0.5: the middle).
    // name: an object's name, or "Parent/Child" to pick one of several of that name.
    glm::ivec2 At(const std::string& name, glm::vec2 share = {0.5f, 0.5f}) const {
        const auto slash = name.find('/');
        const std::string first = name.substr(0, slash);
        Object* found = nullptr;
        world_->ForEachObject([&](Object& o) {
            if (!found && o.Name() == first) found = &o;
        });
        if (found && slash != std::string::npos) found = found->Find(name.substr(slash + 1));
        EXPECT_NE(found, nullptr) << name;
        const RectTransform* rt = found ? found->GetComponent<RectTransform>() : nullptr;
        if (!rt) return {0, 0};
        const UiRect r = rt->ScreenRect({kWidth, kHeight});
        const glm::vec2 p = r.min + (r.max - r.min) * share;
        return {static_cast<int>(p.x), static_cast<int>(kHeight - p.y)};
    }

private:
    std::unique_ptr<World> world_;
    std::unique_ptr<GameSystems> systems_;
};

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs a display: run through tests/render/with-xvfb.sh";
        dir = std::filesystem::temp_directory_path() /
              ("furrow-screens-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the game in its window on a fresh data folder and reads the screenshot it takes.
    std::optional<Image> Run(const std::string& name, const std::string& args) {
        const auto data = dir / name;
        std::filesystem::create_directories(data);
        png = dir / (name + ".png");
        const std::string command = std::string("'") + FURROW_EXE + "' --quality 0 --assets '" +
                                    FURROW_SOURCE_DIR + "/assets' --data-dir '" + data.string() +
                                    "' --screenshot '" + png.string() + "' " + args + " > '" +
                                    (dir / (name + ".out")).string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        auto image = ReadImageFile(png, &error);
        EXPECT_TRUE(image) << error;
        if (image && (image->width != kWidth || image->height != kHeight)) return std::nullopt;
        // Kept for a look when a check fails.
        if (const char* keep = std::getenv("FURROW_KEEP_SCREENS"))
            std::filesystem::copy_file(png, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        return image;
    }

    std::filesystem::path dir, png;
};

// The mean colour of the 7x7 pixels around a point is near an sRGB colour (0..255).
::testing::AssertionResult Near(const Image& image, glm::ivec2 at, glm::ivec3 want, int tolerance) {
    glm::ivec3 sum(0);
    int n = 0;
    for (int y = at.y - 3; y <= at.y + 3; ++y)
        for (int x = at.x - 3; x <= at.x + 3; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* p = image.At(x, y);
            sum += glm::ivec3(p[0], p[1], p[2]);
            ++n;
        }
    if (n == 0) return ::testing::AssertionFailure() << "outside the picture";
    const glm::ivec3 mean = sum / n;
    const glm::ivec3 d = glm::abs(mean - want);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << at.x << "," << at.y << " the colour is " << mean.x << "," << mean.y << ","
           << mean.z << ", not near " << want.x << "," << want.y << "," << want.z;
}

// The dark translucent backing of a panel, over whatever lies behind it.
::testing::AssertionResult Dark(const Image& image, glm::ivec2 at) {
    const std::uint8_t* p =
        image.At(std::clamp(at.x, 0, image.width - 1), std::clamp(at.y, 0, image.height - 1));
    if (p[0] < 80 && p[1] < 90 && p[2] < 90) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x << "," << at.y << " the colour is "
                                         << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

// The palette's interface colours as drawn (tools/palette.json).
const glm::ivec3 kGo{77, 176, 79};     // go: buttons that move on
const glm::ivec3 kInfo{59, 130, 245};  // info: settings, restart
const glm::ivec3 kStop{224, 74, 59};   // stop: quit, brake
const glm::ivec3 kGold{245, 196, 66};  // gold: coins
const glm::ivec3 kDark{25, 32, 45};    // panel, drawn over a dimmed screen
const glm::ivec3 kSky{143, 196, 240};  // sky: the cameras' clear colour

TEST_F(Screens, TheMainMenuShowsPlaySettingsQuitAndTheCoins) {
    const Layout menu(1);
    auto image = Run("menu", "--frames 150 --fixed-dt 0.0166");
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(*image, menu.At("Play Button", {0.06f, 0.6f}), kGo, 12)) << "the green PLAY";
    EXPECT_TRUE(Near(*image, menu.At("Settings Button", {0.1f, 0.6f}), kInfo, 12));
    EXPECT_TRUE(Near(*image, menu.At("Quit Button", {0.1f, 0.6f}), kStop, 12));
    EXPECT_TRUE(Near(*image, menu.At("Coin", {0.2f, 0.5f}), kGold, 30)) << "the coin by the total";
    // The logo's dark backing over the sky, its name in gold.
    EXPECT_TRUE(Near(*image, menu.At("Logo", {0.03f, 0.5f}), {40, 58, 75}, 30));
    EXPECT_TRUE(Near(*image, {1000, 200}, kSky, 40)) << "sky above the farmyard";
}

TEST_F(Screens, TheGarageShowsTheSpecsTheTractorAndTheDriveButton) {
    const Layout menu(1);
    const glm::ivec2 play = menu.At("Play Button");
    auto image =
        Run("garage", "--frames 280 --fixed-dt 0.0166 --tap 150:" + std::to_string(play.x) + "," +
                          std::to_string(play.y));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(*image, menu.At("Select Button", {0.04f, 0.55f}), kGo, 12)) << "DRIVE";
    EXPECT_TRUE(Dark(*image, menu.At("Specs", {0.03f, 0.5f}))) << "the specs panel";
    // The speed bar has filled in green from its left.
    EXPECT_TRUE(Near(*image, menu.At("Speed", {0.04f, 0.12f}), kGo, 25));
    // The red classic on the turntable between the specs and the button.
    int red = 0;
    for (int y = 250; y < 500; y += 4)
        for (int x = 480; x < 820; x += 4) {
            const std::uint8_t* p = image->At(x, y);
            red += p[0] > 110 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        }
    EXPECT_GT(red, 100) << "the tractor's red paint";
}

TEST_F(Screens, ALevelShowsItsWorldAndControls) {
    const Layout level(2);
    // The first farming level as it opens: the farmer beside his tractor, the stick to walk.
    auto start = Run("level", "--scene 2 --frames 120 --fixed-dt 0.0166");
    ASSERT_TRUE(start);
    int grass = 0, sky = 0;
    for (int y = 0; y < 720; y += 6)
        for (int x = 0; x < 1280; x += 6) {
            const std::uint8_t* p = start->At(x, y);
            grass += p[1] > p[0] + 25 && p[1] > p[2] + 50;
            sky += y < 300 && p[2] > p[0] + 40 && p[2] > p[1] + 10;
        }
    EXPECT_GT(grass, 8000) << "the farm's grass fills much of the view";
    EXPECT_GT(sky, 300) << "the sky above it";
    EXPECT_TRUE(
        Near(*start, level.At("In-game Screen/Pause Button", {0.1f, 0.6f}), {52, 63, 80}, 30));
    EXPECT_TRUE(Near(*start, level.At("Walk Stick", {0.5f, 0.93f}), {95, 110, 85}, 60))
        << "the stick's dark ring over the grass";
}

// Apart from the level's first look, so that the two whole runs go side by side.
TEST_F(Screens, TheWinScreenShowsTheCoinsOverTheFarm) {
    const Layout level(2);
    // The bot pulls the first tug of war to its win, at a slow phone's frame rate to keep the
    // software renderer's frames few: the win screen with the coins.
    auto win = Run("win", "--fixed-dt 0.1 --autoplay-level 1:0");
    ASSERT_TRUE(win);
    EXPECT_TRUE(Near(*win, level.At("Win Screen/Panel/Next Button", {0.08f, 0.5f}), kGo, 12))
        << "NEXT";
    EXPECT_TRUE(Near(*win, level.At("Win Screen/Panel/Restart Button", {0.08f, 0.5f}), kInfo, 12));
    EXPECT_TRUE(Near(*win, level.At("Coin", {0.2f, 0.5f}), kGold, 30));
    EXPECT_TRUE(Near(*win, level.At("Win Screen/Panel", {0.03f, 0.3f}), kDark, 25));
    // Beside the panel, where the level's world has been put away: the farm's picture,
    // darkened, its ploughed furrows brown at the bottom and its sky blue at the top.
    const std::uint8_t* field = win->At(120, 660);
    EXPECT_GT(field[0], field[2] + 20) << "the furrows, not a flat backing: " << int(field[0])
                                       << "," << int(field[1]) << "," << int(field[2]);
    const std::uint8_t* top = win->At(120, 60);
    EXPECT_GT(top[2], top[0] + 30) << "the picture's sky";
}

}  // namespace
}  // namespace furrow::test
