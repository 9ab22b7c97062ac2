// The real level's driving controls on a 16:9 window and on a phone's 2400x1080: whatever the
// scheme, every control it shows lies wholly on the screen (the tilt scheme's brake takes the
// left arrow's place, which once put it all but 40 pixels off the left edge).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/device/Screen.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "settings_audio/MobileControlButtons.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

TEST(LevelControls, EveryShownControlOfEverySchemeIsWhollyOnTheScreen) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterAllTypes});
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("furrow-controls-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(2400, 1080)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        World world(assets);
        world.SetPreferences(Preferences::Open(dataDir / "prefs.sqlite3"));
        GameSystems systems(world, dataDir, nullptr, std::make_unique<NullRenderDevice>(), 0);
        world.GetSystem<Screen>()->SetSize(size.x, size.y);
        std::string error;
        auto list = assets->ReadBuildList(&error);
        ASSERT_TRUE(list) << error;
        world.SetBuildList(*list);
        ASSERT_TRUE(world.LoadSceneNow(2)) << world.LastLoadError();
        world.Step(1.0f / 30.0f);
        MobileControlButtons* controls = nullptr;
        world.ForEachObject([&](Object& o) {
            if (auto* c = o.GetComponent<MobileControlButtons>()) controls = c;
        });
        ASSERT_TRUE(controls);
        // Shown once, as the cab shows them: the controls take their places from the scene.
        for (Object* o = &controls->GetObject(); o; o = o->Parent()) o->SetActive(true);
        world.Step(1.0f / 30.0f);
        const char* names[] = {"Steering Wheel", "Left Arrow",  "Right Arrow",
                               "Drive Stick",    "Brake Pedal", "Gas Pedal"};
        for (int scheme = 0; scheme < 4; ++scheme) {
            SCOPED_TRACE("scheme " + std::to_string(scheme));
            // Its pass shows and places the scheme's controls at once, in the cab or not.
            controls->OnChangeControlButton(scheme);
            int shown = 0;
            for (const char* name : names) {
                const Object* o = controls->GetObject().Find(name);
                ASSERT_TRUE(o) << name;
                if (!o->ActiveSelf()) continue;
                ++shown;
                const UiRect r = o->GetComponent<RectTransform>()->ScreenRect(glm::vec2(size));
                EXPECT_GE(r.min.x, 0.0f) << name;
                EXPECT_GE(r.min.y, 0.0f) << name;
                EXPECT_LE(r.max.x, static_cast<float>(size.x)) << name;
                EXPECT_LE(r.max.y, static_cast<float>(size.y)) << name;
            }
            EXPECT_GE(shown, 2) << "every scheme shows its pedals";
        }
    }
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace furrow::test
