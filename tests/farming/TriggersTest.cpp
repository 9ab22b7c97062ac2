/*
 * Checks the small components that react to trigger volumes and animation events: getting into the
 * vehicle, tyre spray, water, level triggers and the farmers' animators. Some tests let physics
 * report the contact by moving bodies and stepping frames, while others raise the event directly
 * on the component. The outcome is then read from active flags, animator state names or playing
 * sounds. Each test builds its scene in its own rig, so nothing carries over between them.
 * References a component needs are set before the event or first frame that uses them.
 */
#include <set>

#include "farming/AnimationEvents.h"
#include "farming/FarmRig.h"
#include "farming/VehicleEnter.h"
#include "farming/WaterEffects.h"
#include "guidance/LineRendererPathDrawer.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/render/Graphics.h"
#include "platform/render/LineRenderer.h"

namespace furrow {
namespace {

using test::FarmRig;

// Runs the same entry in two levels, one with a line of dialogue and one with an empty line. Wrong
// visitors come first and must leave the level untouched, then the farmer gets in and the whole
// handover is checked.
TEST(VehicleEnter, OnlyTheFarmerGetsInAndTheLevelMovesOnToThePickUp) {
    struct Case {
        int level;
        const char* line;  // the vehicle-entry line; an empty one still shows
    } cases[] = {{FarmRig::kField, "Start the engine"}, {FarmRig::kDelivery, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        FarmRig rig;
        ASSERT_NE(rig.Load(c.level), nullptr);
        rig.Frames(1);
        LevelInfo* level = rig.gm->levelInfo.Get();
        Object* enter = level->enterParticles.Get();
        Object* pickUp = level->toolActivator->Trigger();
        // These two checks fix the starting state, so the later ones show a change and not a state
        // that was there all along.
        ASSERT_TRUE(enter->ActiveSelf());
        ASSERT_FALSE(pickUp->ActiveSelf());

        // The tractor's own body and a loose crate change nothing.
        Object* entry = rig.Tractor()->Find("EntryTrigger");
        auto* vehicleEnter = entry->GetComponent<VehicleEnter>();
        // This event is raised by hand, while the crate below goes through physics with a body and
        // a box of its own at the trigger's position. Both routes must be refused.
        ComponentEvents::TriggerEnter(*vehicleEnter, rig.Tractor()->GetComponent<BoxCollider>());
        Object* crate = rig.world.CreateObject("Crate");
        crate->SetPosition(entry->Position());
        crate->AddComponent<RigidBody>();
        crate->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
        rig.Frames(3);
        EXPECT_FALSE(rig.gm->hasEntered);
        EXPECT_TRUE(enter->ActiveSelf());
        // The crate is removed at once so that it does not stand at the trigger when the farmer
        // comes.
        rig.world.DestroyImmediate(crate);

        ASSERT_TRUE(rig.EnterTractor());
        EXPECT_TRUE(rig.gm->vehicleMainCamera->Enabled()) << "EnterExit(true) ran";
        EXPECT_FALSE(enter->ActiveSelf());
        EXPECT_TRUE(pickUp->ActiveSelf());
        // A level may have no marker and no guidance line. Each is checked only where the level
        // sets it, so a missing one is not a failure.
        if (Object* marker = level->toolActivator->ParticleObj()) {
            EXPECT_TRUE(marker->ActiveSelf());
        }
        if (Object* line = level->preToolLR.Get()) {
            EXPECT_TRUE(line->ActiveSelf());
        }
        EXPECT_TRUE(rig.Find("Vehicles/Tractor/Driver")->ActiveSelf());
        EXPECT_TRUE(rig.Find("UI/Vintage")->ActiveSelf());
        // The objective panel is read a frame later than the splash.
        rig.Frames(1);
        EXPECT_TRUE(rig.Find("UI/DialogueCanvas/ObjectiveContainer")->ActiveSelf());
        EXPECT_EQ(rig.Objective(), c.line);
    }
}

// The level's guidance lines follow the vehicle, chosen when each first shows.
TEST(GuidanceInTheLevel, TheFirstLineAppearsWithTheFarmerInAndFollowsTheVehicle) {
    FarmRig rig;
    ASSERT_NE(rig.Load(FarmRig::kField), nullptr);
    rig.Frames(1);
    Object* pre = rig.gm->levelInfo->preToolLR.Get();
    auto* drawer = pre->GetComponent<LineRendererPathDrawer>();
    ASSERT_FALSE(pre->ActiveSelf()) << "hidden at the level's start";
    ASSERT_TRUE(rig.EnterTractor());
    // The line is already active when EnterTractor returns, with no extra frame, and the drawer
    // has its vehicle and points by then.
    ASSERT_TRUE(pre->ActiveSelf());
    EXPECT_EQ(drawer->player.Get(), rig.Tractor());
    EXPECT_EQ(drawer->lineRenderer->PositionCount(), 4);
}

// A tyre on a kinematic body rolled through water inside an off-road patch.
struct TyreRig {
    // The graphics system goes in first with the quality under test, so it is in place when the
    // effect first runs. The last step is a single frame, which lets the effect switch off both
    // particle objects before a test looks at them.
    explicit TyreRig(int quality) {
        rig.world.AddSystem(
            std::make_unique<Graphics>(std::make_unique<NullRenderDevice>(), quality));
        // One string serves as both name and tag, and the box is centred on its position. The
        // off-road patch therefore spans x from 5 to 15 and the water from 9 to 11.
        auto volume = [&](const char* tag, glm::vec3 at, glm::vec3 size) {
            Object* o = rig.world.CreateObject(tag);
            o->SetTag(tag);
            o->SetPosition(at);
            auto* box = o->AddComponent<BoxCollider>();
            box->SetSize(size);
            box->SetTrigger(true);
        };
        volume("Offroad", {10, 0, 0}, {10, 2, 10});
        volume("Water", {10, 0, 0}, {2, 2, 2});
        tyre = rig.world.CreateObject("Tyre");
        // A kinematic body is not pulled down by gravity, so the tyre stays at the height of the
        // volumes and moves only when told to.
        tyre->AddComponent<RigidBody>()->SetKinematic(true);
        tyre->AddComponent<SphereCollider>()->SetRadius(0.4f);
        water = rig.world.CreateObject("Spray", tyre);
        offroad = rig.world.CreateObject("Dust", tyre);
        auto* effect = tyre->AddComponent<TyreWaterEffect>();
        // Both references must be set before the first frame below, since that is when the effect
        // turns the objects off.
        effect->waterParticlesGO = water;
        effect->offroadParticlesGO = offroad;
        rig.Frames(1);
    }
    // MovePosition is carried out by the physics step, so frames have to run before the contacts
    // at the new place can be read.
    void At(float x) {
        tyre->GetComponent<RigidBody>()->MovePosition({x, 0, 0});
        rig.Frames(2);
    }
    FarmRig rig;
    Object* tyre = nullptr;
    Object* water = nullptr;
    Object* offroad = nullptr;
};

// At quality 0 both effects must stay off along the whole route. At quality 1 each follows its own
// volume, so the same positions serve as test and counter-test.
TEST(TyreWaterEffect, SprayAndDustFollowTheirVolumesAboveTheLowestQuality) {
    for (int quality : {0, 1}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        TyreRig t(quality);
        EXPECT_FALSE(t.water->ActiveSelf()) << "both off when it first runs";
        EXPECT_FALSE(t.offroad->ActiveSelf());
        // With a radius of 0.4 the tyre covers 6.6 to 7.4, inside the patch and clear of the
        // water. At 12.5 it covers 12.1 to 12.9, again off-road only.
        t.At(7.0f);  // off-road only
        EXPECT_EQ(t.offroad->ActiveSelf(), quality > 0);
        EXPECT_FALSE(t.water->ActiveSelf());
        t.At(10.0f);  // water inside the off-road patch: both, each by its own volume
        EXPECT_EQ(t.water->ActiveSelf(), quality > 0);
        EXPECT_EQ(t.offroad->ActiveSelf(), quality > 0);
        t.At(12.5f);  // out of the water, still off-road
        EXPECT_FALSE(t.water->ActiveSelf());
        EXPECT_EQ(t.offroad->ActiveSelf(), quality > 0);
        t.At(30.0f);
        EXPECT_FALSE(t.offroad->ActiveSelf());
    }
}

// The lake carries the interactor and the boat the effector. The interactor gets just a collider
// and has to reach the effector through it, which is why hull and effector sit on the same object.
TEST(OceanInteractor, TellsWhatEntersAndLeavesTheWater) {
    FarmRig rig;
    Object* lake = rig.world.CreateObject("Lake");
    auto* interactor = lake->AddComponent<OceanInteractor>();
    Object* boat = rig.world.CreateObject("Boat");
    auto* hull = boat->AddComponent<BoxCollider>();
    Object* splash = rig.world.CreateObject("Splash", boat);
    auto* effector = boat->AddComponent<OceanEffector>();
    effector->oceanParticles = splash;
    // The splash starts out active, and the effector's first frame turns it off. Without that
    // frame the check after the entry would prove nothing.
    rig.Frames(1);
    EXPECT_FALSE(splash->ActiveSelf());
    ComponentEvents::TriggerEnter(*interactor, hull);
    EXPECT_TRUE(splash->ActiveSelf());
    // Something else in and out of the water, or a leaver destroyed meanwhile, tells the boat
    // nothing.
    Object* rock = rig.world.CreateObject("Rock");
    // The stone has a collider but no effector, so the interactor must cope with finding none,
    // both on entry and on leaving.
    auto* stone = rock->AddComponent<BoxCollider>();
    ComponentEvents::TriggerEnter(*interactor, stone);
    ComponentEvents::TriggerLeave(*interactor, stone);
    ComponentEvents::TriggerLeave(*interactor, nullptr);
    EXPECT_TRUE(splash->ActiveSelf());
    ComponentEvents::TriggerLeave(*interactor, hull);
    EXPECT_FALSE(splash->ActiveSelf());
}

// Two triggers share the post as a plain visitor. To the disabler it is an object without an
// animator, to the reseter an object to be put back.
TEST(LevelTriggers, TheDisablerTakesAnimatedObjectsAndTheReseterNeedsItsTarget) {
    FarmRig rig;
    Object* gate = rig.world.CreateObject("Gate");
    auto* disabler = gate->AddComponent<TractorDisabler>();
    Object* sheep = rig.world.CreateObject("Sheep");
    auto* animator = sheep->AddComponent<Animator>();
    auto* sheepBox = sheep->AddComponent<BoxCollider>();
    Object* post = rig.world.CreateObject("Post");
    auto* postBox = post->AddComponent<BoxCollider>();
    ComponentEvents::TriggerEnter(*disabler, postBox);
    EXPECT_TRUE(post->ActiveSelf());
    ComponentEvents::TriggerEnter(*disabler, sheepBox);
    EXPECT_FALSE(sheep->ActiveSelf());
    // The disabler also keeps the animator it found, so the reference points to the last animated
    // object it switched off.
    EXPECT_EQ(disabler->m_Animator.Get(), animator);

    Object* pit = rig.world.CreateObject("Pit");
    auto* reseter = pit->AddComponent<Reseter>();
    // Position and rotation are both set away from the reset values, so an unwanted reset would
    // show and a wanted one can be told from doing nothing.
    post->SetPosition({5, -3, 7});
    post->SetEulerAngles({0, 40, 10});
    ComponentEvents::TriggerEnter(*reseter, postBox);
    EXPECT_EQ(post->Position(), glm::vec3(5, -3, 7)) << "no target set in the scene: nothing";
    reseter->target = pit;
    ComponentEvents::TriggerEnter(*reseter, postBox);
    EXPECT_EQ(post->Position(), glm::vec3(0, 2, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 1 with the identity means that no turn is left.
    EXPECT_NEAR(std::abs(glm::dot(post->Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
    // The target is overwritten as well: it held the pit before the event and holds the post after
    // it.
    EXPECT_EQ(reseter->target.Get(), post);
}

// Gives its tests animators that use the farmer controller, which has the states named in the
// checks: the numbers, "Idle" and "Scared".
class AnimatedFarm : public ::testing::Test {
protected:
    // The object is made inactive before the animator is added, so nothing is enabled until the
    // controller is in place. It is returned inactive, and the caller activates it once any
    // further components are set up.
    Animator* MakeAnimator(const char* name) {
        std::vector<std::string> errors;
        Object* o = rig.world.CreateObject(name);
        o->SetActive(false);
        auto* a = o->AddComponent<Animator>();
        a->controller = rig.assets->Load<AnimatorController>("anim/farmer.controller.json", errors);
        EXPECT_TRUE(errors.empty());
        return a;
    }
    FarmRig rig;
};

TEST_F(AnimatedFarm, TheFarmerAnimatorPicksOneOfItsNumberedStatesEachTimeItIsEnabled) {
    Animator* animator = MakeAnimator("Farmhand");
    auto* pick = animator->GetObject().AddComponent<FarmerAnimator>();
    // These fields are set while the object is still inactive, because the pick is made at the
    // moment of enabling.
    pick->_animator = animator;
    pick->totalClips = 4;
    std::set<int> seen;
    // With four clips the number must be 0 to 3 and match the name of the state playing. Forty
    // rounds make it next to impossible that a working random pick gives the same number each
    // time.
    for (int i = 0; i < 40; ++i) {
        animator->GetObject().SetActive(true);
        ASSERT_GE(pick->randNum, 0);
        ASSERT_LT(pick->randNum, 4);
        EXPECT_EQ(animator->CurrentStateName(), std::to_string(pick->randNum));
        seen.insert(pick->randNum);
        // Switching off ends the round, so the next activation counts as a new enabling and draws
        // again.
        animator->GetObject().SetActive(false);
    }
    EXPECT_GT(seen.size(), 1u);
    // Zero clips is the edge case of the range: there is nothing to pick from, and the number must
    // come out as 0.
    pick->totalClips = 0;
    animator->GetObject().SetActive(true);
    EXPECT_EQ(pick->randNum, 0);
}

// Only the dominant clip of a blend acts: from a weight of one half up.
TEST_F(AnimatedFarm, AnimationEventsActFromAWeightOfOneHalf) {
    Animator* horse = MakeAnimator("Horse");
    horse->GetObject().SetActive(true);
    Object* farmer = rig.world.CreateObject("Scared Farmer");
    auto* scared = farmer->AddComponent<ScaredOfHorse>();
    scared->scaredAnimator = horse;
    auto* scream = farmer->AddComponent<AudioSource>();
    scream->clip = test::NamedClip("scream");
    Object* cart = rig.world.CreateObject("Cart");
    cart->AddComponent<SoundOnAnimEvent>();
    auto* creak = cart->AddComponent<AudioSource>();
    creak->clip = test::NamedClip("creak");
    rig.Frames(1);

    struct Case {
        float weight;
        bool acts;
    } cases[] = {{0.3f, false}, {0.4999f, false}, {0.5f, true}, {0.7f, true}};
    // Farmer and cart get the same event. The farmer's must change the horse's state and play the
    // scream, the cart's must play the creak, and both must keep the same threshold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        // State and sounds are reset for each weight, otherwise the effects of 0.5 would still be
        // there to satisfy the 0.7 case.
        horse->Play("Idle");
        scream->Stop();
        creak->Stop();
        AnimationEvent e;
        e.functionName = "OnAnimatonEvent";
        e.weight = c.weight;
        // The message is matched by name, so the string must keep the spelling the components
        // answer to. The result of 1 shows that it was received even when the weight is too low to
        // act on.
        EXPECT_EQ(SendMessage(*farmer, "OnAnimatonEvent", e), 1);
        SendMessage(*cart, "OnAnimatonEvent", e);
        EXPECT_EQ(horse->CurrentStateName(), c.acts ? "Scared" : "Idle");
        EXPECT_EQ(scream->IsPlaying(), c.acts);
        EXPECT_EQ(creak->IsPlaying(), c.acts);
    }
    // A disabled source stays silent.
    creak->Stop();
    // The weight of 1.0 below is well above the threshold, so the disabled source is the one thing
    // that can keep the cart silent.
    creak->SetEnabled(false);
    AnimationEvent e;
    e.weight = 1.0f;
    SendMessage(*cart, "OnAnimatonEvent", e);
    EXPECT_FALSE(creak->IsPlaying());
}

}  // namespace
}  // namespace furrow
