// A steady frame of the game allocates nothing on the heap: the main menu standing, a level on
// foot and in the tractor driving a circle, with every system the game wires (headless, the
// audio on OpenAL's null driver).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "gameplay/GameManager.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/HeapCount.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(SteadyFrames, AllocateNothing) {
    if (!HeapAllocationsCounted()) GTEST_SKIP() << "the sanitizer keeps operator new to itself";
    setenv("ALSOFT_DRIVERS", "null", 0);
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterAllTypes});
    struct Case {
        const char* name;
        const char* scene;
        std::function<void(World&)> setup;
    };
    const Case cases[] = {
        {"menu", "scenes/menu.scene.json", nullptr},
        {"on foot", "scenes/level.scene.json", nullptr},
        {"driving", "scenes/level.scene.json",
         [](World& world) {
             GameManager* gm = GameManager::GetInstance(world);
             ASSERT_TRUE(gm && gm->selectedVehicleController);
             gm->EnterExit(true);
             gm->selectedVehicleController->StartEngine(true);
             VehicleInputs::Of(world).throttle = 0.4f;
             VehicleInputs::Of(world).steer = 0.5f;
         }},
    };
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("furrow-steady-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dataDir);
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        World world(assets);
        world.SetPreferences(Preferences::InMemory());
        GameSystems systems(world, dataDir, nullptr, std::make_unique<NullRenderDevice>(), 1);
        ASSERT_TRUE(world.LoadSceneFileNow(c.scene)) << world.LastLoadError();
        world.Step(kDt);
        if (c.setup) c.setup(world);
        // Caches and buffers grown to what the scene needs: ten seconds, a lap of the circle.
        for (int i = 0; i < 600; ++i) world.Step(kDt);
        // Work ahead of need runs within a budget of wall-clock time, so on a loaded machine
        // the scene may still be settling (a renderer joining the static scene): a later
        // window may show it steady. What allocates again and again fails every window.
        std::uint64_t made = 0;
        for (int window = 0; window < 3; ++window) {
            const std::uint64_t before = HeapAllocations();
            for (int i = 0; i < 120; ++i) world.Step(kDt);
            if ((made = HeapAllocations() - before) == 0) break;
        }
        EXPECT_EQ(made, 0u) << "in each of three two-second windows of frames";
    }
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace furrow::test
