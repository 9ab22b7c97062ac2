/*
 * Takes a tractor from the tool's pick-up point into the field, checking what the tool switches on
 * and off along the way. Most tests teleport the tractor into a trigger volume and step frames so
 * that physics reports the contact, then read object flags, constraints and on-screen text. The
 * shared fixture starts them with the farmer already in and the entry dialogue closed. Tests that
 * need the farmer outside, a fresh level per case or trigger events raised by hand build their own
 * rig. A teleport shows no effect until frames have run, so the two go together.
 */
#include "farming/FarmRig.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/VehicleCamera.h"

namespace furrow {
namespace {

// Leaves the level at the moment the pick-up point is open: farmer in, dialogue closed, no tool
// mounted. The pointer to the activator goes into objects of the rig's level, so it is of use only
// while the rig lives.
class ToolTest : public ::testing::Test {
protected:
    // The order matters: the vehicle can be entered only in a loaded level, and the dialogue must
    // have opened before it can be closed. A failed ASSERT here makes GoogleTest skip the test
    // body, so the tests may use the pointers without checking them again.
    void SetUp() override {
        ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
        rig.Frames(1);
        ASSERT_TRUE(rig.EnterTractor());
        pickUp = RefCast<ToolActivator>(rig.gm->levelInfo->toolActivator).Get();
        rig.Frames(2);  // the vehicle-entry line opens; the player closes it
        rig.OkDialogue();
    }
    // Reads the body afresh on each call, so one test can compare the freeze before and after the
    // dialogue closes.
    RigidbodyConstraints Constraints() const {
        return rig.gm->selectedVehicleController->Rigid()->Constraints();
    }

    test::FarmRig rig;
    ToolActivator* pickUp = nullptr;
};

// Runs one clock across the whole pick-up: entry and freeze, release when the dialogue closes,
// then the mounting. The dialogue and the wait are separate, as the tractor is free again well
// before the tool appears.
TEST_F(ToolTest, ThePickUpFreezesTheVehicleAndMountsTheToolAfterOneAndAHalfSeconds) {
    EXPECT_TRUE(pickUp->Trigger()->ActiveInHierarchy()) << "the farmer is in: the point is open";
    // Both objects are looked up before the swap, so the later checks follow the same loose plough
    // and mounted plough through it.
    Object* loose = rig.Find("FarmingLevels/Field Level/ToolPoint/LoosePlough");
    Object* plough = &rig.Tool(0)->GetObject();
    // Clear of the field's volume beside the point, which would take the line to it away.
    test::FarmRig::Teleport(rig.Tractor(), {-0.5f, 0.45f, 25.0f}, 30.0f);
    rig.Frames(2);
    EXPECT_TRUE(pickUp->entered);
    EXPECT_EQ(pickUp->farmInteraction.Get(), rig.gm->farmInteraction.Get());
    EXPECT_EQ(Constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(rig.Find("UI/Vintage")->ActiveSelf());
    // The objective's text is read one frame after the splash is seen.
    rig.Frames(1);
    EXPECT_EQ(rig.Objective(), "Drive to the field");
    // Time passes with the dialogue still open, which shows that closing it ends the freeze and
    // not a short timer.
    rig.Seconds(0.3);
    EXPECT_EQ(Constraints(), RigidbodyConstraints::FreezeAll) << "frozen until the box closes";
    rig.OkDialogue();
    EXPECT_EQ(Constraints(), RigidbodyConstraints::None);

    // 0.3 s and 1.1 s make 1.4 s, and the few single frames around them still leave the clock
    // short of 1.5 s. The next 0.12 s brings it to at least 1.52 s, so the swap has to fall
    // between the two groups of checks.
    rig.Seconds(1.1);
    EXPECT_FALSE(plough->ActiveSelf()) << "not at once";
    EXPECT_TRUE(loose->ActiveSelf());
    rig.Seconds(0.12);
    EXPECT_TRUE(plough->ActiveSelf());
    EXPECT_FALSE(loose->ActiveSelf());
    EXPECT_TRUE(rig.gm->levelInfo->farmingArea->ActiveSelf());
    EXPECT_TRUE(rig.gm->levelInfo->postToolLR->ActiveSelf());
    EXPECT_FALSE(rig.gm->levelInfo->preToolLR->ActiveSelf()) << "the line to the tool has done";
    EXPECT_FALSE(pickUp->Trigger()->ActiveSelf());
    EXPECT_FALSE(pickUp->ParticleObj()->ActiveSelf());
    EXPECT_FALSE(pickUp->entered);
    // The tractor came in at a heading of 30 degrees, so a reading of 90 shows that the mounting
    // turned it. Pitch and roll must be level too.
    const glm::vec3 euler = rig.Tractor()->EulerAngles();
    EXPECT_NEAR(euler.y, 90.0f, 1e-3f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);

    // The implement's first run: its pull and camera.
    rig.Frames(1);
    // These values are read a frame after the mounting, once the tool has run. The camera distance
    // is checked twice, on the vehicle and on the camera that follows it, because a change to the
    // vehicle alone would not move the view.
    VehicleController* tractor = rig.gm->selectedVehicleController.Get();
    EXPECT_FLOAT_EQ(tractor->maxEngineTorque, 90.0f);
    EXPECT_FLOAT_EQ(tractor->maxEngineTorqueAtRPM, 1500.0f);
    EXPECT_FLOAT_EQ(tractor->tpsDistance, 9.0f);
    EXPECT_FLOAT_EQ(tractor->tpsHeight, 3.5f);
    EXPECT_EQ(rig.gm->vehicleCamera->target.Get(), tractor);
    EXPECT_FLOAT_EQ(rig.gm->vehicleCamera->tpsDistance, 9.0f);
    EXPECT_EQ(rig.Tool(0)->gameManager.Get(), rig.gm);
}

// Leaves and re-enters the point in the middle of the wait. The first entry's clock must go on
// running, without a restart and without a second mounting.
TEST_F(ToolTest, ASecondEntryDuringTheWaitChangesNothing) {
    test::FarmRig::Teleport(rig.Tractor(), {0.5f, 0.45f, 25.0f});
    rig.Frames(2);
    ASSERT_TRUE(pickUp->entered);
    rig.Seconds(0.5);
    // Fifteen metres back along z takes the tractor out of the point, so the next teleport is a
    // real second entry and not a continued stay.
    test::FarmRig::Teleport(rig.Tractor(), {0.5f, 0.45f, 10.0f});
    rig.Frames(2);
    test::FarmRig::Teleport(rig.Tractor(), {0.5f, 0.45f, 25.0f});
    rig.Frames(2);
    EXPECT_FALSE(rig.Find("UI/Vintage")->ActiveSelf()) << "no second splash";
    // Only about 1.0 s has passed since the second entry. Had that entry restarted the wait, the
    // tool would still be missing here.
    rig.Seconds(1.0);  // 1.5 s after the first entry
    EXPECT_TRUE(rig.Tool(0)->GetObject().ActiveSelf());
    EXPECT_FALSE(pickUp->entered);
    EXPECT_EQ(rig.Cells().size(), 6u) << "one field built, once";
}

// The wait is in scaled time: the pause holds the tool back.
TEST_F(ToolTest, TheWaitForTheToolStandsStillWithTheGame) {
    test::FarmRig::Teleport(rig.Tractor(), {0.5f, 0.45f, 25.0f});
    rig.Frames(2);
    ASSERT_TRUE(pickUp->entered);
    rig.gm->OnPauseButton();
    ASSERT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
    // Two seconds are longer than the whole wait, so a clock that ignored the time scale would
    // have mounted the tool by the next check.
    rig.Seconds(2.0);
    EXPECT_FALSE(rig.Tool(0)->GetObject().ActiveSelf());
    rig.gm->OnResumeButton();
    ASSERT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    // Counting resumes where it stopped: 1.3 s and the two frames before the pause fall short of
    // 1.5 s, while 0.22 s more makes at least 1.52 s.
    rig.Seconds(1.3);
    EXPECT_FALSE(rig.Tool(0)->GetObject().ActiveSelf());
    rig.Seconds(0.22);
    EXPECT_TRUE(rig.Tool(0)->GetObject().ActiveSelf());
}

// Uses a rig of its own because the fixture would put the farmer in the tractor, and here he has
// to walk into the point on foot.
TEST(ToolPickUp, SomethingWithoutAFarmInteractionPasses) {
    test::FarmRig rig;
    ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
    rig.Frames(2);
    ToolActivator* pickUp = RefCast<ToolActivator>(rig.gm->levelInfo->toolActivator).Get();
    // The point opens when the farmer gets in, which never happens here, so it is opened by hand.
    // Otherwise the test would pass just because the trigger was off.
    pickUp->Trigger()->SetActive(true);
    test::FarmRig::Teleport(rig.gm->Character(), {0.0f, 0.0f, 26.8f});
    rig.Seconds(2.0);
    EXPECT_FALSE(pickUp->entered);
    EXPECT_FALSE(rig.Tool(0)->GetObject().ActiveSelf());
    EXPECT_FALSE(rig.Find("UI/Vintage")->ActiveSelf());
}

// In and out of the field's "Farm" volume, away from the cells.
TEST_F(ToolTest, TheFieldEntranceAndTheToolsEffects) {
    // Mounts the plough directly, without the pick-up and its wait, so the state that the pick-up
    // would leave has to be set by hand below.
    FarmingTool* plough = rig.Mount(0);
    Object* dust = plough->ParticlesContainer();
    Object* lines = plough->_lineRenderers.Get();
    Object* marker = rig.Find("FarmingLevels/Field Level/Field/EntryMarker");
    Object* bar = &rig.Bar().GetObject();
    auto* working = plough->GetObject().GetComponent<BoxCollider>();
    ASSERT_FALSE(working->Enabled());
    Object* line = rig.gm->levelInfo->postToolLR.Get();
    line->SetActive(true);  // as the pick-up leaves it

    // The effects come in two stages. The tractor's arrival enables the working collider within
    // one frame, and that collider must then meet the volume itself before dust and lines start.
    test::FarmRig::Teleport(rig.Tractor(), {6.0f, 0.45f, 24.0f}, 90.0f);
    rig.Frames(1);
    EXPECT_FALSE(line->ActiveSelf()) << "in the field, wherever entered: the line has done";
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_TRUE(bar->ActiveSelf());
    EXPECT_TRUE(working->Enabled());
    EXPECT_TRUE(rig.gm->farmInteraction->hasShown);
    EXPECT_TRUE(rig.Find("UI/Vintage")->ActiveSelf());
    rig.Frames(2);  // the working collider is in the volume from the next step
    EXPECT_TRUE(dust->ActiveSelf());
    EXPECT_TRUE(lines->ActiveSelf());
    rig.Frames(1);
    EXPECT_EQ(rig.Objective(), "Plough the field");

    // Out: sound and dust stop, the lines stay, the bar goes.
    test::FarmRig::Teleport(rig.Tractor(), {0.0f, 0.45f, 0.0f}, 90.0f);
    rig.Frames(2);
    EXPECT_FALSE(dust->ActiveSelf());
    EXPECT_TRUE(lines->ActiveSelf());
    EXPECT_FALSE(bar->ActiveSelf());

    // In again: no second splash or line; marker, bar and collider as before.
    rig.Seconds(0.5);
    // The first splash must be gone by now, or the check after the second entry could not tell an
    // old one from a new one.
    ASSERT_FALSE(rig.Find("UI/Vintage")->ActiveSelf());
    // Marker and collider are put back to their state before the first entry, so the checks below
    // see the second entry change them.
    marker->SetActive(true);
    working->SetEnabled(false);
    test::FarmRig::Teleport(rig.Tractor(), {6.0f, 0.45f, 24.0f}, 90.0f);
    rig.Frames(3);
    EXPECT_FALSE(rig.Find("UI/Vintage")->ActiveSelf());
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_TRUE(bar->ActiveSelf());
    EXPECT_TRUE(working->Enabled());
    EXPECT_TRUE(dust->ActiveSelf());

    // The field is complete: effects off, the bar stays.
    FarmableCell::OnFarmable.Raise();
    EXPECT_FALSE(dust->ActiveSelf());
    EXPECT_FALSE(lines->ActiveSelf());
    EXPECT_TRUE(bar->ActiveSelf());
}

// The plough's work in and out of a "Farm" volume, as "sound spray shake dust lines bar" (1:
// on): other volumes change nothing, and either kind of finished field stops the work.
TEST(ToolEffects, TheWorkRunsInsideTheFieldAndStopsOnLeavingOrFinishing) {
    test::FarmRig rig;
    ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
    FarmingTool* plough = rig.Mount(0);
    ASSERT_TRUE(plough->_audioSource && plough->_particleSystem && plough->_animation);
    auto* farm = rig.Find("FarmingLevels/Field Level/Field")->GetComponent<BoxCollider>();
    auto* other = rig.Tractor()->GetComponent<BoxCollider>();
    ASSERT_TRUE(farm->GetObject().CompareTag("Farm"));
    // Packs six states into one string, so a single comparison covers them and a failure shows
    // which one differs: "000010" means that just the lines are on.
    auto work = [&] {
        std::string s;
        for (bool on : {plough->_audioSource->IsPlaying(), plough->_particleSystem->IsPlaying(),
                        plough->_animation->Enabled(), plough->ParticlesContainer()->ActiveSelf(),
                        plough->_lineRenderers->ActiveSelf(), rig.Bar().GetObject().ActiveSelf()})
            s += on ? '1' : '0';
        return s;
    };
    // The bar is switched off first so that the starting string is all zeros and a one can come
    // only from the events that follow.
    rig.Bar().GetObject().SetActive(false);
    ComponentEvents::TriggerEnter(*plough, other);
    EXPECT_EQ(work(), "000000") << "not a field";
    ComponentEvents::TriggerEnter(*plough, farm);
    EXPECT_EQ(work(), "111111");
    ComponentEvents::TriggerLeave(*plough, other);
    EXPECT_EQ(work(), "111111") << "leaving something else";
    ComponentEvents::TriggerLeave(*plough, farm);
    EXPECT_EQ(work(), "000010") << "the lines stay";
    // Each event needs a new entry first, since the one before it stopped the work. The "111111"
    // check proves there is something to stop.
    for (StaticEvent* finished : {&FarmableCell::OnFarmable, &FarmableCell::OnFarmCollectible}) {
        ComponentEvents::TriggerEnter(*plough, farm);
        ASSERT_EQ(work(), "111111");
        finished->Raise();
        EXPECT_EQ(work(), "000001") << "the bar stays";
    }
}

// A new rig for each value of the flag keeps the first pass from leaving an animator state behind
// for the second.
TEST(ToolAnimation, EnteringTheFieldPlaysTheToolsStateOnlyWhenAsked) {
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "playAnimatorAnimationInFarm" : "not asked");
        test::FarmRig rig;
        ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
        FarmingTool* trailer = rig.Mount(1);
        trailer->playAnimatorAnimationInFarm = play;
        rig.Find("FarmingLevels/Field Level/Field/Cell 0")->SetActive(false);
        test::FarmRig::Teleport(rig.Tractor(), {6.0f, 0.45f, 24.0f}, 90.0f);
        rig.Frames(3);
        EXPECT_EQ(trailer->Animator()->CurrentStateName(), play ? "Unload" : "Idle");
    }
}

// The implement's torque reaches the wheels through the physics: a lighter pull, a slower start.
TEST_F(ToolTest, TheToolsTorqueIsFeltInTheAcceleration) {
    rig.StartEngine();
    VehicleController* tractor = rig.gm->selectedVehicleController.Get();
    ASSERT_TRUE(tractor->EngineRunning());
    // Both runs start from the same spot, heading and settling time, so the pull is what differs.
    // The speed is read straight after the throttle is released, before another frame can slow the
    // tractor.
    auto speedAfter = [&](double seconds) {
        test::FarmRig::Teleport(rig.Tractor(), {-40.0f, 0.45f, -40.0f}, 0.0f);
        rig.Frames(30);  // settle
        VehicleInputs::Of(rig.world).throttle = 1.0f;
        rig.Seconds(seconds);
        VehicleInputs::Of(rig.world).throttle = 0.0f;
        return tractor->Speed();
    };
    const float before = speedAfter(1.5);
    rig.Mount(0);
    ASSERT_FLOAT_EQ(tractor->maxEngineTorque, 90.0f);
    const float after = speedAfter(1.5);
    // The lower bound keeps two nearly standing tractors from passing. With 8 km/h before, the
    // ploughing run must stay under 6.
    EXPECT_GT(before, 2.0f);
    EXPECT_LT(after, before * 0.75f) << before << " km/h without the plough, " << after << " with";
}

}  // namespace
}  // namespace furrow
