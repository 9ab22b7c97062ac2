/*
 * Drives the trigger sandbox scene through three checks: it builds without errors, its scripted
 * driver enters twelve triggers in order and comes to rest, and a reload clears a held pedal. Each
 * test builds its own rig around the game's assets and loads the scene from the same path.
 */
#include <gtest/gtest.h>

#include "VehicleRig.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Graphics.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr const char* kScene = "scenes/vehicle_triggers.scene.json";

std::shared_ptr<Assets> GameAssets() {
    auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
    RegisterOnce({&RegisterRenderTypes});
    RegisterRenderLoaders(*assets);
    return assets;
}

TEST(VehicleScene, TheTriggerSandboxLoadsWithoutErrors) {
    VehicleRig r(GameAssets());
    std::vector<std::string> errors;
    auto roots = BuildSceneTree(r.world, kScene, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    EXPECT_FALSE(roots.empty());
}

TEST(VehicleScene, TheAutoDriverCrossesTheLineOfTriggersAndLogsEachEnter) {
    VehicleRig r(GameAssets());
    LogCapture log;
    ASSERT_TRUE(r.world.LoadSceneFileNow(kScene)) << r.world.LastLoadError();
    auto* driver = r.world.FindFirst<VehicleAutoDrive>();
    ASSERT_NE(driver, nullptr);
    // Up to 900 steps of 1/60 s allow 15 simulated seconds; the assert after the loop catches a
    // driver that ran out of them.
    for (int frame = 0; frame < 900 && !driver->Finished(); ++frame) r.world.Step(1.0f / 60.0f);
    ASSERT_TRUE(driver->Finished());
    // Asserted, not expected, because the loop below indexes twelve entries.
    ASSERT_EQ(driver->Entered().size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(driver->Entered()[i], "Trigger " + std::to_string(i));
        // The closing quote keeps "Trigger 1" from also counting "Trigger 10" and "Trigger 11".
        EXPECT_EQ(log.Count("entered \"Trigger " + std::to_string(i) + "\""), 1);
    }
    EXPECT_TRUE(log.Contains("\"Tractor\" stopped after")) << "the summary line";
    EXPECT_TRUE(log.Contains("12 trigger enters: Trigger 0, Trigger 1,"));
    auto* vehicle = r.world.FindFirst<VehicleController>();
    EXPECT_EQ(vehicle->GroundedWheelCount(), 4);
    EXPECT_NEAR(vehicle->Speed(), 0.0f, 0.5f);
}

TEST(VehicleScene, ASceneLoadReleasesTheControls) {
    VehicleRig r(GameAssets());
    ASSERT_TRUE(r.world.LoadSceneFileNow(kScene)) << r.world.LastLoadError();
    r.world.Step(0.02f);
    r.world.FindFirst<VehicleAutoDrive>()->SetEnabled(false);
    r.Controls().throttle = 1.0f;  // a pedal held as the level reloads
    r.world.ReloadActiveScene();
    r.world.Step(0.02f);
    EXPECT_EQ(r.Controls(), VehicleInputs{});
}

}  // namespace
}  // namespace furrow::test
