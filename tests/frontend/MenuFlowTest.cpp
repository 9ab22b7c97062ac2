// The placeholder menu and level scenes (tests/data/frontend) as the game runs them headless,
// with every system it wires, played with fingers put down on the window where a player's go:
// the garage's browse and buy, the mode and level choice, the loading screen into the level,
// the engine and the pedals, and home again; settings kept across a restart.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "frontend/MenuScreens.h"
#include "gameplay/GameManager.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/device/Network.h"
#include "platform/device/Screen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiFonts.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::test {
namespace {

// Boots the game's scenes with a null render device and plays them through touch input, reading
// the outcome from the object tree, the stored preferences and the game manager. Launch builds a
// world and its systems over a preference file in a per-process folder; nothing then moves until
// Seconds or Tap steps the world. A second Launch closes the running game first, so what carries
// over is the data on disk. Tests that need a certain start write their preferences before Launch.
constexpr float kDt = 1.0f / 60.0f;
// The fingers share this one device id; the finger index passed beside it tells touches apart when
// gas and steering are held together.
constexpr std::int64_t kTouchScreen = 3;

// Each test begins with an empty data folder and no game running. Launching is left to the test,
// since some first store preferences or choose a window size.
class MenuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        RegisterAllTypes();
        // The process id keeps test processes that run side by side from sharing a store. Ids are
        // reused, so leftovers are removed before the folder is made.
        dataDir = std::filesystem::temp_directory_path() /
                  ("furrow-menuflow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override {
        // The world holds the preference store in this folder, so the game is closed before the
        // folder is deleted.
        Close();
        std::filesystem::remove_all(dataDir);
    }

    // A new process's worth of game: a world on the data folder's store, booting at scene 0.
    void Launch(bool online = false, glm::ivec2 screen = {1280, 720}) {
        Close();
        auto assets = std::make_shared<Assets>(FURROW_TEST_DATA "/frontend");
        RegisterAllAssetLoaders(*assets);
        world = std::make_unique<World>(assets);
        // The store is set before the systems are added, so saved settings are already readable
        // when those are built.
        world->SetPreferences(Preferences::Open(dataDir / "prefs.sqlite3"));
        // Registered under the base type Advertising, where a lookup by that type finds it. The
        // cast back is valid because the object made here is a RecordingAdvertising.
        ads = static_cast<RecordingAdvertising*>(
            world->AddSystem<Advertising>(std::make_unique<RecordingAdvertising>()));
        world->AddSystem<Analytics>(std::make_unique<RecordingAnalytics>());
        // The override fixes the connection state, so a run does not depend on the machine's
        // network.
        world->AddSystem(std::make_unique<Network>())->SetOverride(online);
        systems = std::make_unique<GameSystems>(*world, dataDir, nullptr,
                                                std::make_unique<NullRenderDevice>(), 1);
        world->GetSystem<Screen>()->SetSize(screen.x, screen.y);
        std::string error;
        world->SetBuildList(*assets->ReadBuildList(&error));
        ASSERT_TRUE(world->LoadSceneNow(0)) << world->LastLoadError();
        input = world->GetSystem<Input>();
        // Half a second is 30 frames, in which scene 0 has to hand over to scene 1.
        Seconds(0.5f);  // the menu opens uncovering
        ASSERT_EQ(world->ActiveSceneBuildIndex(), 1) << "the boot scene opens the menu";
    }
    void Close() {
        // GameSystems was built on a reference to the world, so it is destroyed while the world
        // still exists. Before a first launch both pointers are empty and this does nothing.
        systems.reset();
        world.reset();
    }

    void Seconds(float s) {
        // Rounding gives whole frames even where the division falls a little short, such as 29.999
        // for half a second. Zero seconds steps nothing.
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) world->Step(kDt);
    }
    Object* Find(const std::string& path) const {
        Object* found = nullptr;
        // The walk includes inactive objects, which lets the tests ask about screens that are not
        // up. The first object with the path wins.
        world->ForEachObject([&](Object& o) {
            if (!found && o.Path() == path) found = &o;
        });
        // This records a failure without stopping the test, so callers still have to cope with
        // null.
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    bool Shown(const std::string& path) const {
        // An object under an inactive parent counts as not shown. A path that does not exist fails
        // inside Find, so a mistyped one can't slip through an EXPECT_FALSE.
        const Object* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        const Object* o = Find(path);
        // The text may sit on a child, as a button's label does, so the path can name the button
        // itself.
        const Text* t = o ? o->GetComponentInChildren<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    // A finger down on the element's centre, lifted two frames later, then time for the
    // transition the tap starts.
    void Tap(const std::string& path, float settle = 0.7f) {
        const Object* o = Find(path);
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path << " is not on screen";
        const glm::vec2 c = o->GetComponent<RectTransform>()->ScreenRect().Center();
        // Screen rectangles and finger positions measure height from opposite edges: on a window
        // 720 high, a centre at y = 100 is touched at 620.
        const glm::vec2 at{c.x, static_cast<float>(world->GetSystem<Screen>()->Height()) - c.y};
        input->PressFinger(kTouchScreen, 0, at);
        // The frames between press and release let the game see them as separate events.
        Seconds(2 * kDt);

        input->ReleaseFinger(kTouchScreen, 0, at);
        Seconds(settle);
    }
    std::string ShownScreen() const {
        // Names are joined with a plus sign when several screens are up, so comparing with a
        // single name also proves that no other listed screen is showing. In a scene without a
        // Menu object the result is empty.
        std::string shown;
        for (const char* s : {"MainMenu", "Settings", "VehicleSelection", "VehicleCustomization",
                              "ModeSelection", "LevelSelection", "Loading", "QuitGame"})
            if (const Object* o = world->FindObject("Menu");
                o && o->Find(s) && o->Find(s)->ActiveInHierarchy())
                shown += (shown.empty() ? "" : "+") + std::string(s);
        return shown;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystems> systems;
    // The world owns what ads and input point to, so both are valid only until the next Close or
    // Launch.
    RecordingAdvertising* ads = nullptr;
    Input* input = nullptr;
};

TEST_F(MenuFlow, FromTheMenuThroughTheGarageIntoALevelAndHomeAgain) {
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        // Stored before Launch so that the game starts with the coins: 5000 pays for the second
        // vehicle at 3000 and leaves the 2000 checked later.
        Preferences::Open(dataDir / "prefs.sqlite3")->SetInt("TotalCoins", 5000);
        Launch(online);
        EXPECT_EQ(ShownScreen(), "MainMenu");
        EXPECT_EQ(TextOf("Menu/MainMenu/Coins"), "5000");

        Tap("Menu/MainMenu/Play");
        ASSERT_EQ(ShownScreen(), "VehicleSelection");
        Seconds(1.6f);
        EXPECT_EQ(TextOf("Menu/VehicleSelection/Price"), "Purchased");
        EXPECT_TRUE(Shown("Menu/VehicleSelection/Select"));
        Tap("Menu/VehicleSelection/Next", 1.6f);
        EXPECT_TRUE(Shown("Garage/Turntable/Model 1"));
        EXPECT_EQ(TextOf("Menu/VehicleSelection/Price"), "3000");
        Tap("Menu/VehicleSelection/Buy", 1.2f);
        EXPECT_EQ(TextOf("Menu/VehicleSelection/Price"), "Purchased");
        EXPECT_EQ(TextOf("Menu/VehicleSelection/Coins"), "2000");
        // The purchase is stored under the vehicle's index, so vehicle 1 is kept as Vehicles1.
        EXPECT_EQ(world->Prefs().GetInt("Vehicles1", 0), 1);
        Tap("Menu/VehicleSelection/Select");
        ASSERT_EQ(ShownScreen(), "ModeSelection");

        Tap("Menu/ModeSelection/Tug of War");
        ASSERT_EQ(ShownScreen(), "LevelSelection");
        EXPECT_TRUE(Shown("Menu/LevelSelection/Mode 1 List/Content/Level 1"));
        EXPECT_FALSE(Shown("Menu/LevelSelection/Mode 0 List"));
        EXPECT_TRUE(Shown("Menu/LevelSelection/Mode 1 List/Content/Level 2/Lock"));
        // With no settling time the loop below can look after each single frame. The loading
        // screen is up only briefly, and a fixed wait could step past it. 200 frames are about 3.3
        // s, room enough for the interstitial.
        Tap("Menu/LevelSelection/Mode 1 List/Content/Level 1", 0.0f);
        for (int i = 0; i < 200 && ShownScreen() != "Loading"; ++i) Seconds(kDt);
        EXPECT_EQ(ShownScreen(), "Loading") << "after the cover, and online the interstitial";
        Seconds(0.5f);

        ASSERT_EQ(world->ActiveSceneBuildIndex(), 2) << "the loading screen opened the level";
        GameManager* gm = GameManager::GetInstance(*world);
        ASSERT_NE(gm, nullptr);
        // The menu's choices reach the level as indices from 0: the mode is 1, Level 1 arrives as
        // 0 and the second vehicle as 1.
        EXPECT_EQ(gm->selectedMode, 1);
        EXPECT_EQ(gm->levelNumber, 0);
        EXPECT_EQ(gm->vehicleNumber, 1);
        EXPECT_TRUE(Shown("UI/VehicleCanvas")) << "tug of war starts in the vehicle";
        Tap("UI/InGameScreen/Engine Start", 1.8f);
        VehicleController* tractor = gm->selectedVehicleController.Get();
        ASSERT_TRUE(tractor && tractor->EngineRunning());
        const glm::vec3 from = tractor->GetObject().Position();
        const Object* gas = Find("UI/VehicleCanvas/Controls/Gas");
        const glm::vec2 c = gas->GetComponent<RectTransform>()->ScreenRect().Center();
        // Finger 1 stays down for the whole two seconds. 720 is the window height of a default
        // Launch, and the flip is the same as in Tap.
        input->PressFinger(kTouchScreen, 1, {c.x, 720.0f - c.y});
        Seconds(2.0f);
        input->ReleaseFinger(kTouchScreen, 1, {c.x, 720.0f - c.y});
        EXPECT_GT(glm::distance(tractor->GetObject().Position(), from), 2.0f) << "the gas drives";

        Tap("UI/InGameScreen/Pause", 0.3f);
        EXPECT_EQ(gm->state, GameplayScreens::Pause);
        // Online, 1.7 s pass before the loading screen is looked for, against 0.2 s offline.
        Tap("UI/PauseScreen/Home", online ? 1.7f : 0.2f);
        EXPECT_TRUE(Shown("UI/LoadingScreen"));
        Seconds(1.0f);
        ASSERT_EQ(world->ActiveSceneBuildIndex(), 1) << "the level's loading screen goes home";
        Seconds(0.5f);
        EXPECT_EQ(ShownScreen(), "MainMenu");
        EXPECT_EQ(TextOf("Menu/MainMenu/Coins"), "2000");
        // The pause must not outlast the level, or the menu would run at its time scale.
        EXPECT_EQ(world->GetTime().TimeScale(), 1.0f);
    }
}

float Heading(const Object& o) {
    // The angle is 0 along +z and 90 along +x, so it grows as the tractor turns right; a forward
    // of (1, 0, 0) gives atan2(1, 0) = 90 degrees. The range is -180 to 180.
    const glm::vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Each stored scheme drives the tractor of a tug-of-war level with fingers on its own controls:
// the gas and a turn to the right.
TEST_F(MenuFlow, EachControlSchemeDrivesTheTractorInALevel) {
    // One control scheme: the number kept under Controls, the path of the element that steers, and
    // whether its finger is dragged sideways or just held down.
    struct Scheme {
        int stored;
        const char* steer;  // the control a finger drags or holds to the right
        bool drag;
    };
    for (const Scheme& s :
         {Scheme{0, "UI/VehicleCanvas/Controls/Right", false},
          Scheme{1, "UI/VehicleCanvas/Controls/Steering Wheel", true}, Scheme{2, "", false},
          Scheme{3, "UI/VehicleCanvas/Controls/Joystick", true}}) {
        SCOPED_TRACE("scheme " + std::to_string(s.stored));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        {
            // The block ends this handle on the store before Launch opens the same file.
            auto prefs = Preferences::Open(dataDir / "prefs.sqlite3");
            prefs->SetInt("Setup", 1);  // past the first run, which would choose the wheel
            prefs->SetInt("Controls", s.stored);
        }
        Launch();
        std::vector<std::string> errors;
        SetupSO& setup = *world->GetAssets().Load<SetupSO>("data/setup.asset.json", errors);
        // Chooses tug of war directly, in place of the taps through the menu. It has to be set
        // before the level loads, because that mode starts in the vehicle, where the engine button
        // is at hand.
        setup.sModeIndex = 1;
        world->LoadScene(2);
        Seconds(0.5f);
        ASSERT_EQ(world->ActiveSceneBuildIndex(), 2);
        // Scheme 2 steers by leaning the device, so no finger does it. The override stays in force
        // for the rest of this run.
        if (s.stored == 2)
            world->GetSystem<Input>()->SetAccelerationOverride(glm::vec3(0.35f, 0, -0.9f));
        Tap("UI/InGameScreen/Engine Start", 1.8f);
        VehicleController* tractor =
            GameManager::GetInstance(*world)->selectedVehicleController.Get();
        ASSERT_TRUE(tractor && tractor->EngineRunning());
        // Each scheme shows its own control and hides the others; with tilt, none of the three is
        // up.
        EXPECT_EQ(Shown("UI/VehicleCanvas/Controls/Steering Wheel"), s.stored == 1);
        EXPECT_EQ(Shown("UI/VehicleCanvas/Controls/Joystick"), s.stored == 3);
        EXPECT_EQ(Shown("UI/VehicleCanvas/Controls/Left"), s.stored == 0);

        const glm::vec3 from = tractor->GetObject().Position();
        const float heading = Heading(tractor->GetObject());
        auto at = [&](const std::string& path) {
            const glm::vec2 c = Find(path)->GetComponent<RectTransform>()->ScreenRect().Center();
            return glm::vec2(c.x, 720.0f - c.y);
        };
        input->PressFinger(kTouchScreen, 1, at("UI/VehicleCanvas/Controls/Gas"));
        if (*s.steer) {
            const glm::vec2 p = at(s.steer);
            input->PressFinger(kTouchScreen, 2, p);
            Seconds(kDt);
            if (s.drag)
                for (int i = 1; i <= 10; ++i) {
                    // The finger moves 12 pixels a frame, 120 in all, so the control sees a drag
                    // and not one jump. It then stays there and holds the control over during the
                    // drive.
                    input->MoveFinger(kTouchScreen, 2, p + glm::vec2(12.0f * i, 0));
                    Seconds(kDt);
                }
        }
        Seconds(2.5f);
        EXPECT_GT(glm::distance(tractor->GetObject().Position(), from), 3.0f);
        EXPECT_GT(Heading(tractor->GetObject()) - heading, 10.0f) << "turned right";
        // The gas and steering fingers are still down at this point; this ends both.
        input->CancelAllTouches();
        Seconds(kDt);
    }
}

// Every text shown on every screen lies on the screen and fits its box, and every button is a
// finger's size, on a 16:9 window and on a 20:9 phone.
TEST_F(MenuFlow, EveryScreenIsReadableAt1280x720And2400x1080) {
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(2400, 1080)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Launch(false, size);
        const glm::vec2 screen(size);
        auto check = [&](const std::string& where, float settle = 0.4f) {
            // The wait lets a screen's transition finish before positions are measured.
            Seconds(settle);
            int texts = 0;
            world->ForEachObject([&](Object& o) {
                if (!o.ActiveInHierarchy()) return;
                const auto* rt = o.GetComponent<RectTransform>();
                if (const Text* t = o.GetComponent<Text>(); t && rt && !t->text.empty()) {
                    ++texts;
                    const UiRect r = rt->ScreenRect();
                    // One pixel of slack on each side absorbs rounding.
                    EXPECT_TRUE(r.min.x >= -1 && r.min.y >= -1 && r.max.x <= screen.x + 1 &&
                                r.max.y <= screen.y + 1)
                        << where << ": " << o.Path() << " leaves the screen";
                    // Font sizes are meant for a screen 1080 high, so size 36 is 24 pixels at 720.
                    // The floor of 18 pixels below thus asks for at least size 27 on the smaller
                    // window and 18 on the larger.
                    const float px = t->fontSize * screen.y / 1080.0f;
                    const ImFont* font =
                        systems->Ui().Fonts().Pick(t->fontStyle == FontStyle::Bold, px);
                    std::size_t start = 0;
                    // Measures an unwrapped text line by line, since each line has to fit by
                    // itself. Without a further newline, end is the text's size and start then
                    // passes it, which ends the loop. Wrapped text is left out because its lines
                    // are broken to the box.
                    while (!t->wrap && start <= t->text.size()) {
                        const std::size_t end = std::min(t->text.find('\n', start), t->text.size());
                        const float w =
                            font->CalcTextSizeA(px, FLT_MAX, 0.0f, t->text.data() + start,
                                                t->text.data() + end)
                                .x;
                        EXPECT_LE(w, r.Size().x + 1.0f)
                            << where << ": \"" << t->text << "\" is wider than " << o.Path();
                        start = end + 1;
                    }
                    EXPECT_GE(px, 18.0f) << where << ": " << o.Path() << " is too small to read";
                }
                const auto* button = o.GetComponent<Button>();
                if (button && rt && button->IsInteractable()) {
                    // A twelfth of the height is 60 pixels at 720 and 90 at 1080. Buttons that
                    // can't be pressed are exempt.
                    EXPECT_GE(rt->ScreenRect().Size().y, screen.y / 12.0f)
                        << where << ": " << o.Path() << " is smaller than a finger";
                }
            });
            // Without this, a blank screen would pass with nothing measured.
            EXPECT_GT(texts, 0) << where;
        };
        auto* screens = MenuScreenManager::GetInstance(*world);
        for (int s : {0, 1, 2, 3, 4, 5, 7}) {
            screens->SwitchCanvas(static_cast<ScreenType>(s));
            check(EnumName(static_cast<ScreenType>(s)));
        }
        // Last: it loads the level.
        screens->SwitchCanvas(ScreenType::Loading);
        // Two frames are enough to lay the screen out and few enough that it has not yet replaced
        // the menu scene.
        check("Loading", 2 * kDt);
        Seconds(0.5f);
        ASSERT_EQ(world->ActiveSceneBuildIndex(), 2);
        check("level");
        Tap("UI/InGameScreen/Engine Start", 1.8f);
        check("driving");
        // Pausing through the manager keeps this layout check independent of the pause button.
        GameManager::GetInstance(*world)->LevelPaused();
        check("pause");
    }
}

TEST_F(MenuFlow, SettingsChosenOnScreenHoldAfterARestart) {
    Launch();
    Tap("Menu/MainMenu/Settings");
    ASSERT_EQ(ShownScreen(), "Settings");
    Tap("Menu/Settings/Volume Page/Music_OFF", 0.1f);
    Tap("Menu/Settings/Control", 0.1f);
    Tap("Menu/Settings/Controls Page/Tilt", 0.1f);
    Tap("Menu/Settings/Graphic", 0.1f);
    Tap("Menu/Settings/Graphics Page/HD", 0.1f);
    EXPECT_EQ(systems->GetGraphics().QualityLevel(), 2);
    Tap("Menu/Settings/Close");
    ASSERT_EQ(ShownScreen(), "MainMenu");

    // The folder is not emptied in between, so the stored preferences are what the second game has
    // to go on.
    Launch();  // a new process on the same data folder
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(world->Prefs().GetInt("MusicMute", -1), 0);
    EXPECT_EQ(world->Prefs().GetInt("Controls", -1), 2);
    EXPECT_EQ(systems->GetGraphics().QualityLevel(), 2) << "applied before the panel opens";
    // The stored 2 has to reach the vehicle settings as Gyro, not just sit in the preferences.
    EXPECT_EQ(VehicleSettings::Of(*world).mobileController, MobileController::Gyro);
    Tap("Menu/MainMenu/Settings");
    Tap("Menu/Settings/Control", 0.1f);
    EXPECT_TRUE(Shown("Menu/Settings/Controls Page/Tilt Selected"));
    EXPECT_FALSE(Shown("Menu/Settings/Controls Page/Steering Selected"));
}

}  // namespace
}  // namespace furrow::test
