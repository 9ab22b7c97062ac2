/*
 * Plays two farming levels from the first walk to the win screen: the farmer boards the tractor,
 * drives to the implement, then works a field or delivers a trailer, and is paid. Driver writes
 * the shared input record and steps the rig until a condition holds. The fixture's helpers cover
 * the stages both levels share, and each stage relies on the state the one before it left. Coins
 * and unlocked levels are read back from the preferences file once the rig is gone.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "farming/FarmRig.h"
#include "guidance/LineRendererPathDrawer.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterMovement.h"

namespace furrow {
namespace {

using test::FarmRig;

// Drives as a player does, through the shared controls record only: steers at a target and
// holds a little throttle.
struct Driver {
    FarmRig& rig;
    void Toward(const glm::vec3& target, float throttle = 0.5f) {
        const Object* tractor = rig.Tractor();
        glm::vec3 to = target - tractor->Position();
        to.y = 0.0f;
        glm::vec3 forward = tractor->Forward();
        forward.y = 0.0f;
        // Signed angle on the ground plane: facing +z with the target toward +x gives +90 degrees.
        // A target at the tractor's own place gives atan2(0, 0) = 0, straight on.
        const float angle = std::atan2(glm::cross(forward, to).y, glm::dot(forward, to));
        VehicleInputs& in = VehicleInputs::Of(rig.world);
        // Full lock from 0.5 rad, about 29 degrees; 0.25 rad gives half.
        in.steer = std::clamp(angle / 0.5f, -1.0f, 1.0f);
        in.throttle = throttle;
        in.brake = 0.0f;
    }
    // Toward leaves its throttle in the shared record when a drive ends, so callers stop here; the
    // next Toward releases the brake.
    void Stop() {
        VehicleInputs& in = VehicleInputs::Of(rig.world);
        in.throttle = 0.0f;
        in.steer = 0.0f;
        in.brake = 1.0f;
    }
    // Follows a guidance line: the first point still ahead of the reach distance, until the
    // line switches itself off.
    bool AlongLine(Object* lineObj, int maxFrames) {
        auto* line = lineObj->GetComponent<LineRendererPathDrawer>();
        for (int i = 0; i < maxFrames && lineObj->ActiveInHierarchy(); ++i) {
            const glm::vec3 at = rig.Tractor()->Position();
            // With no point beyond the reach, the target stays at the tractor itself: no steering,
            // throttle still on.
            glm::vec3 target = at;
            for (const Ref<Object>& p : line->points_objs)
                if (glm::distance(p->Position(), at) > line->distance + 0.5f) {
                    target = p->Position();
                    break;
                }
            Toward(target);
            rig.Frames(1);
        }
        return !lineObj->ActiveInHierarchy();
    }
    // Drives at a point until the condition holds.
    template <class Done>
    bool Until(const glm::vec3& target, Done done, int maxFrames) {
        // The condition is asked before each frame and again on return, so one met in the last
        // frame counts and one already true drives nowhere.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Toward(target);
            rig.Frames(1);
        }
        return done();
    }
};

class FarmScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests running at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("furrow-farming-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // From the level's start to the tractor's engine running, as a player plays it.
    void WalkInAndStartTheEngine(FarmRig& rig) {
        // A failed ASSERT_ returns from this helper alone; the calling test goes on.
        rig.Frames(3);
        EXPECT_EQ(rig.Objective(), "Walk to the tractor");
        Object* farmer = rig.gm->Character();
        farmer->GetComponent<CharacterMovement>()->SetMoveInput({-1.0f, 0.0f});
        for (int i = 0; i < 200 && !rig.gm->hasEntered; ++i) rig.Frames(1);
        ASSERT_TRUE(rig.gm->hasEntered) << "the farmer walked into the entry trigger";
        EXPECT_FALSE(farmer->ActiveInHierarchy());
        EXPECT_EQ(farmer->Parent(), rig.Tractor());
        rig.Seconds(1.0);  // the line types out and closes itself
        ASSERT_FALSE(rig.Find("UI/DialogueCanvas/ObjectiveContainer")->ActiveSelf());
        rig.StartEngine();
        ASSERT_TRUE(rig.gm->selectedVehicleController->EngineRunning());
    }
    // Into the pick-up point; frozen there until the implement is on.
    void PickUpTheTool(FarmRig& rig, Driver& drive) {
        ToolActivator* pickUp = RefCast<ToolActivator>(rig.gm->levelInfo->toolActivator).Get();
        const glm::vec3 point = pickUp->Trigger()->Position();
        ASSERT_TRUE(drive.Until(
            point, [&] { return pickUp->entered; }, 1500));
        drive.Stop();
        EXPECT_EQ(rig.gm->selectedVehicleController->Rigid()->Constraints(),
                  RigidbodyConstraints::FreezeAll);
        // The pick-up finishes in two stages: first entered clears with the tractor at 90 degrees,
        // then the constraints come off. Driving on has to wait for both.
        rig.Seconds(1.6);
        EXPECT_FALSE(pickUp->entered);
        EXPECT_NEAR(rig.Tractor()->EulerAngles().y, 90.0f, 1.0f);
        rig.Seconds(0.5);  // the attach line closes and frees the vehicle
        ASSERT_EQ(rig.gm->selectedVehicleController->Rigid()->Constraints(),
                  RigidbodyConstraints::None);
    }
    // The win screen, and the coins in the store that the game left behind.
    void ExpectWonAndPaidOnce(FarmRig& rig) {
        rig.Seconds(2.5);
        ASSERT_EQ(rig.gm->state, GameplayScreens::Win);
        EXPECT_TRUE(rig.Find("UI/WinScreen")->ActiveSelf());
        // The tests store 250 coins beforehand and the win adds 1000, so 1250 means one payment; a
        // second would make it 2250.
        rig.Seconds(1.2);
        EXPECT_EQ(rig.Find("UI/WinScreen/CoinText")->GetComponent<Text>()->text, "1000");
        EXPECT_EQ(rig.Find("UI/WinScreen/TotalText")->GetComponent<Text>()->text, "1250");
    }
    std::filesystem::path dir;
};

TEST_F(FarmScenario, TheFarmerWalksInDrivesToTheToolWorksTheFieldAndWinsPaidOnce) {
    const auto file = dir / "prefs.sqlite3";
    {
        FarmRig rig;
        // The store and its coins go in before Load, so the level starts with them.
        rig.world.SetPreferences(Preferences::Open(file));
        rig.world.Prefs().SetInt("TotalCoins", 250);
        LogCapture log;
        ASSERT_NE(rig.Load(FarmRig::kField), nullptr);
        WalkInAndStartTheEngine(rig);
        Driver drive{rig};

        // The first guidance line leads to the pick-up point and switches itself off there.
        Object* pre = rig.gm->levelInfo->preToolLR.Get();
        // AlongLine returns true at once for a line that is already off, so without this check the
        // next one could pass with no driving.
        ASSERT_TRUE(pre->ActiveSelf());
        ASSERT_TRUE(drive.AlongLine(pre, 1500));
        PickUpTheTool(rig, drive);
        EXPECT_TRUE(rig.Tool(0)->GetObject().ActiveSelf());
        EXPECT_FLOAT_EQ(rig.gm->selectedVehicleController->maxEngineTorque, 90.0f);

        // The second line leads into the field; the plough works it until the bar is full.
        Object* post = rig.gm->levelInfo->postToolLR.Get();
        ASSERT_TRUE(post->ActiveSelf());
        EXPECT_TRUE(drive.AlongLine(post, 1500));
        EXPECT_TRUE(rig.Bar().GetObject().ActiveSelf());
        rig.Frames(1);  // the field's line opens a frame after the entrance
        EXPECT_EQ(rig.Objective(), "Plough the field");
        // Worked out once, 30 units ahead of the tractor as it enters, so it holds one straight
        // course until the coins are added.
        const glm::vec3 beyond = rig.Tractor()->Position() + rig.Tractor()->Forward() * 30.0f;
        ASSERT_TRUE(drive.Until(
            beyond, [&] { return rig.gm->addCoins; }, 1500))
            << "bar at " << rig.Bar().Value();
        drive.Stop();
        EXPECT_GE(rig.Bar().Value(), 1.0f);
        for (FarmableCell* cell : rig.Cells()) EXPECT_FALSE(cell->bCollider->Enabled());
        EXPECT_FALSE(rig.gm->selectedVehicleController->canControl);
        ExpectWonAndPaidOnce(rig);
        EXPECT_EQ(log.Count("is not set"), 0) << log.Lines().front();
    }
    // Opened after the rig's scope has closed, so these values did reach the file.
    auto stored = Preferences::Open(file);
    EXPECT_EQ(stored->GetInt("TotalCoins", 0), 1250);
    EXPECT_EQ(stored->GetInt("FarmingLevelsUnlocked", 0), 1);
}

TEST_F(FarmScenario, TheTrailerReachesTheDeliveryPointAndTheWinFollowsItsAnimation) {
    const auto file = dir / "prefs.sqlite3";
    {
        FarmRig rig;
        rig.world.SetPreferences(Preferences::Open(file));
        rig.world.Prefs().SetInt("TotalCoins", 250);
        rig.world.Prefs().SetInt("FarmingLevelsUnlocked", 1);
        ASSERT_NE(rig.Load(FarmRig::kDelivery), nullptr);
        WalkInAndStartTheEngine(rig);
        Driver drive{rig};
        PickUpTheTool(rig, drive);
        FarmingTool* trailer = rig.Tool(1);
        ASSERT_TRUE(trailer->GetObject().ActiveSelf());
        Object* point = rig.gm->levelInfo->farmingArea.Get();
        ASSERT_TRUE(point->ActiveSelf());
        // PickUpTheTool has checked that the constraints are off, so this does not turn true from
        // the earlier freeze.
        const auto frozen = [&] {
            return rig.gm->selectedVehicleController->Rigid()->Constraints() ==
                   RigidbodyConstraints::FreezeAll;
        };
        // The aim lies 8 units past the point along x, so the tractor does not make the point
        // itself its goal.
        ASSERT_TRUE(drive.Until(point->Position() + glm::vec3(8, 0, 0), frozen, 1500));
        drive.Stop();
        EXPECT_EQ(trailer->Animator()->CurrentStateName(), "Unload");
        // The coins are due between 1.0 s and 1.3 s after the stop; earlier or later fails one of
        // the two checks.
        rig.Seconds(1.0);
        EXPECT_FALSE(rig.gm->addCoins) << "not before the animation has played";
        rig.Seconds(0.3);
        EXPECT_TRUE(rig.gm->addCoins);
        ExpectWonAndPaidOnce(rig);
    }
    auto stored = Preferences::Open(file);
    EXPECT_EQ(stored->GetInt("TotalCoins", 0), 1250);
    // The count goes from the stored 1 to 2.
    EXPECT_EQ(stored->GetInt("FarmingLevelsUnlocked", 0), 2);
}

}  // namespace
}  // namespace furrow
