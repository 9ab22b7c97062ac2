/*
 * Checks how rigid bodies behave when driven through the engine's objects and stepped by Bullet:
 * falling and resting, sleeping, frozen axes, teleporting, kinematic pushing, and what a static
 * collider costs. Most tests build a small scene from a shared rig, run a number of fixed steps
 * and compare the object's position with a value worked out by hand. A step is 0.02 s, so 50 steps
 * are one second. A few tests look beneath the engine at Bullet's own objects and memory, and the
 * last one runs without physics at all.
 */
#include <gtest/gtest.h>

#include "PhysicsRig.h"
#include "platform/physics/BulletAccess.h"

namespace furrow::test {
namespace {

// The common scene: a crate of 1 m a side, with a dynamic body, starting 5 m up. The ground's
// surface is at y = 0, so the crate rests with its centre at 0.5.
struct Falling : PhysicsRig {
    Falling() {
        Ground();
        crate = Make("Crate", {0, 5, 0});
        Box(crate, {1, 1, 1}, false);
        body = Body(crate, false);
    }
    Object* crate;
    RigidBody* body;
};

TEST(PhysicsBodies, FallsUnderGravityOntoTheGroundAndRests) {
    Falling r;
    // Bullet updates the velocity first and then moves by the new velocity, so 25 steps fall 9.81
    // * 0.02² * 325 = 1.275 m, to 3.725. The tolerance covers both this and the exact 3.774.
    r.Steps(25);  // 0.5 s of free fall: 5 - 9.81 * 0.5² / 2, less the integrator's lag
    EXPECT_NEAR(r.crate->Position().y, 3.75f, 0.05f);
    EXPECT_NEAR(r.body->Velocity().y, -4.9f, 0.1f);
    r.Steps(250);
    EXPECT_NEAR(r.crate->Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(r.crate->Position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(r.body->Velocity()), 0.05f);
    EXPECT_TRUE(r.body->IsSleeping()) << "at rest for more than two seconds";
}

// A level's buildings and fences cost nothing per step, moved or not, yet still stop what
// drives into them and still meet rays.
TEST(PhysicsBodies, StaticCollidersAreNotRemeasuredEachStepYetStillCollide) {
    Falling r;
    Object* wall = r.Make("Wall", {20, 1, 0});
    r.Box(wall, {1, 2, 4}, false);
    for (int i = 0; i < 5; ++i) r.Box(r.Make("Post", {-10.0f - 2.0f * i, 1, 5}), {1, 2, 1}, false);
    r.Steps(2);
    EXPECT_EQ(r.physics->GetCounts().remeasuredEachStep, 1u) << "the falling crate alone";

    wall->SetPosition({3, 1, 0});  // a gate swung into the crate's way
    // The fall of 4.5 m takes a little under a second, so the crate is down after these 60 steps,
    // but it has not rested long enough to sleep and still counts as the one remeasured.
    r.Steps(60);
    EXPECT_EQ(r.physics->GetCounts().remeasuredEachStep, 1u) << "a moved static stays asleep";
    r.body->SetVelocity({8, 0, 0});
    r.Steps(50);
    // The wall's near face is at 3 - 0.5 = 2.5 and the crate reaches 0.5 ahead of its centre, so
    // it should stop near 2. Unhindered, 8 m/s could carry it well past the wall.
    EXPECT_LT(r.crate->Position().x, 2.5f) << "the moved wall stops the crate";
    EXPECT_NEAR(r.crate->Position().y, 0.5f, 0.05f) << "resting on the ground";
    RaycastHit hit;
    // The ray comes down at z = 1.5, inside the wall's half depth of 2 but clear of the crate. The
    // wall's top is at y = 2, hence a distance of 10 - 2 = 8, measured at its new place.
    ASSERT_TRUE(r.physics->Raycast({3, 10, 1.5f}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, wall->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    r.Steps(200);
    ASSERT_TRUE(r.body->IsSleeping());
    // A sleeping body drops out of the count too, so a scene at rest remeasures nothing.
    EXPECT_EQ(r.physics->GetCounts().remeasuredEachStep, 0u);
}

// The memory figure the stats show: Bullet's own allocations come and go with what the world
// holds, to the byte.
TEST(PhysicsBodies, TheMemoryFigureCountsBulletsAllocationsBackToWhereTheyWere) {
    // The baseline is an empty world's figure, not zero, read while that world still exists.
    const std::size_t before = [] {
        PhysicsRig r;
        return r.physics->MemoryBytes();
    }();
    {
        Falling r;
        for (int i = 0; i < 200; ++i) r.Box(r.Make("Post", {i * 2.0f, 1, 9}), {1, 2, 1}, false);
        r.Steps(2);
        // A lower bound only: each post needs at least one collision object, and shapes and
        // bookkeeping come on top. The scope then ends, so this scene is gone before the second
        // empty world is measured.
        EXPECT_GT(r.physics->MemoryBytes(), before + 200 * sizeof(btCollisionObject));
    }
    PhysicsRig empty;
    EXPECT_EQ(empty.physics->MemoryBytes(), before);
}

TEST(PhysicsBodies, AChildColliderShapesTheBody) {
    Falling r;
    // With its own box off, the body can only land on the child's. The foot's centre rests at 0.5
    // and the body's origin 1 m above it, at 1.5.
    r.crate->GetComponent<BoxCollider>()->SetEnabled(false);
    Object* foot = r.Make("Foot", {0, 4, 0}, r.crate);  // 1 m below the body's origin
    r.Box(foot, {1, 1, 1}, false);
    r.Steps(200);
    EXPECT_NEAR(r.crate->Position().y, 1.5f, 0.03f);
    EXPECT_NEAR(foot->Position().y, 0.5f, 0.03f);
}

TEST(PhysicsBodies, FreezePositionXZStopsHorizontalMotionAtOnce) {
    Falling r;
    r.body->SetVelocity({5, 0, 3});
    r.body->SetAngularVelocity({0, 2, 0});
    r.Steps(2);
    const glm::vec3 before = r.crate->Position();
    r.body->SetConstraints(RigidbodyConstraints::FreezePositionX |
                           RigidbodyConstraints::FreezePositionZ);
    // Read before any step: setting the constraint itself clears the velocity along the frozen
    // axes.
    EXPECT_EQ(r.body->Velocity().x, 0.0f);
    EXPECT_EQ(r.body->Velocity().z, 0.0f);
    r.Steps(10);
    // Compared exactly, since a frozen axis may not drift even by a rounding error.
    EXPECT_EQ(r.crate->Position().x, before.x);
    EXPECT_EQ(r.crate->Position().z, before.z);
    EXPECT_LT(r.crate->Position().y, before.y - 0.1f) << "still falls";
    EXPECT_NEAR(r.body->AngularVelocity().y, 2.0f, 0.05f) << "still turns";
    // On a body of mass 1 this impulse would mean 100 m/s, or 10 m in five steps, if the frozen
    // axes let it through.
    r.body->AddForce({100, 0, 100}, ForceMode::Impulse);
    r.Steps(5);
    EXPECT_EQ(r.crate->Position().x, before.x);
}

TEST(PhysicsBodies, FreezeAllHoldsItAgainstGravityAndVelocity) {
    Falling r;
    r.body->SetVelocity({1, 2, 3});
    r.body->SetAngularVelocity({1, 1, 1});
    r.body->SetConstraints(RigidbodyConstraints::FreezeAll);
    const glm::vec3 pos = r.crate->Position();
    const glm::quat rot = r.crate->Rotation();
    r.Steps(50);
    // A velocity given while frozen must not be stored up either. Had the 4 m/s upwards survived,
    // the crate would rise after its release below instead of falling.
    r.body->SetVelocity({4, 4, 4});
    r.Steps(5);
    EXPECT_EQ(r.crate->Position(), pos);
    EXPECT_EQ(r.crate->Rotation(), rot);
    r.body->SetConstraints(RigidbodyConstraints::None);
    r.Steps(5);
    EXPECT_LT(r.crate->Position().y, pos.y) << "falls once released";
}

TEST(PhysicsBodies, SleepAndConstraintsSurviveTimeScaleZero) {
    Falling r;
    r.Steps(10);
    r.world.GetTime().SetTimeScale(0.0f);
    r.body->SetVelocity({0, 0, 0});
    r.body->Sleep();
    r.body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    const glm::vec3 pos = r.crate->Position();
    // The world still steps, but no game time passes; neither the sleep nor the constraints may be
    // lost over such frames.
    r.Steps(30);
    EXPECT_TRUE(r.body->IsSleeping());
    EXPECT_EQ(r.body->Constraints(), RigidbodyConstraints::FreezeRotation);
    r.world.GetTime().SetTimeScale(1.0f);
    r.Steps(5);
    EXPECT_TRUE(r.body->IsSleeping()) << "nothing woke it";
    EXPECT_EQ(r.crate->Position(), pos) << "a sleeping body does not fall";
    r.body->WakeUp();
    r.Steps(5);
    EXPECT_FALSE(r.body->IsSleeping());
    EXPECT_LT(r.crate->Position().y, pos.y);
}

// Placing a vehicle: move its object, zero its velocities, put it to sleep.
TEST(PhysicsBodies, MovingASleepingBodysObjectTeleportsItAndItStaysAsleep) {
    Falling r;
    r.Steps(200);
    r.crate->SetPosition({7, 0.5f, -3});
    r.crate->SetEulerAngles({0, 90, 0});
    r.body->SetVelocity({0, 0, 0});
    r.body->SetAngularVelocity({0, 0, 0});
    // Sleep comes last, after the move and the velocities. The twenty steps that follow must
    // neither wake the body nor pull the object back to its old place.
    r.body->Sleep();
    r.Steps(20);
    EXPECT_TRUE(r.body->IsSleeping());
    EXPECT_NEAR(r.crate->Position().x, 7.0f, 1e-4f);
    EXPECT_NEAR(r.crate->Position().z, -3.0f, 1e-4f);
    EXPECT_NEAR(r.crate->EulerAngles().y, 90.0f, 0.01f);
    // And an awake one keeps going from where it was put.
    r.body->WakeUp();
    r.crate->SetPosition({0, 3, 0});
    // 0.2 s of fall is about 0.2 m, so the crate should be near 2.8. The lower bound rules out a
    // body that went back to the ground.
    r.Steps(10);
    EXPECT_LT(r.crate->Position().y, 3.0f);
    EXPECT_GT(r.crate->Position().y, 2.0f);
}

TEST(PhysicsBodies, KinematicBodiesFollowTheirObjectAndPushDynamicOnes) {
    PhysicsRig r;
    r.Ground();
    Object* crate = r.Make("Crate", {0, 0.5f, 0});
    r.Box(crate, {1, 1, 1}, false);
    RigidBody* crateBody = r.Body(crate, false);
    Object* pusher = r.Make("Pusher", {-3, 0.5f, 0});
    r.Box(pusher, {1, 1, 1}, false);
    RigidBody* pusherBody = r.Body(pusher, true);
    r.Steps(5);
    for (int i = 0; i < 50; ++i) {
        // 5 cm a step is 2.5 m/s. The pusher ends at -0.5 with its front face at 0, having met the
        // crate's rear face at -0.5 on the way, so the crate's centre must end at about 0.5 or
        // beyond.
        pusherBody->MovePosition({-3.0f + 0.05f * static_cast<float>(i + 1), 0.5f, 0});
        r.Steps(1);
    }
    EXPECT_NEAR(pusher->Position().x, -0.5f, 1e-4f) << "moved there, not pushed back";
    EXPECT_GT(crate->Position().x, 0.45f) << "the crate was pushed along";
    EXPECT_GT(crateBody->Velocity().x, 0.0f);
}

TEST(PhysicsBodies, TheBulletBodyStaysTheSameAcrossDisableAndEnable) {
    Falling r;
    r.Steps(1);
    // Kept as an address: code that holds on to the Bullet body relies on it surviving while the
    // object is switched off and on.
    btRigidBody* first = &BulletBody(*r.body);
    btDiscreteDynamicsWorld& world = BulletWorld(*r.physics);
    const int objects = world.getNumCollisionObjects();
    r.crate->SetActive(false);
    // The body leaves Bullet's world as soon as its object is inactive, without waiting for a
    // step.
    EXPECT_EQ(world.getNumCollisionObjects(), objects - 1);
    r.crate->SetActive(true);
    r.Steps(1);
    EXPECT_EQ(&BulletBody(*r.body), first);
    EXPECT_EQ(world.getNumCollisionObjects(), objects);
    // Even a single box sits inside a compound shape. One child after re-enabling shows that the
    // collider was not added a second time.
    EXPECT_EQ(first->getCollisionShape()->isCompound(), true);
    EXPECT_EQ(static_cast<btCompoundShape*>(first->getCollisionShape())->getNumChildShapes(), 1);
}

TEST(PhysicsBodies, BadValuesAreRefusedWithALogLine) {
    Falling r;
    LogCapture log;
    r.body->SetMass(0.0f);
    r.body->SetMass(-2.0f);
    r.body->SetVelocity({NAN, 0, 0});
    // A refused mass leaves the old one in place, here the default of 1.
    EXPECT_EQ(r.body->Mass(), 1.0f);
    EXPECT_EQ(log.Count("is not above 0"), 2);
    EXPECT_TRUE(log.Contains("velocity is not finite"));
    r.crate->SetPosition({NAN, 0, 0});
    r.Steps(3);  // no crash; the body keeps its last good place
    // A finite position takes effect again after the bad one, and the body falls on from there
    // with a finite velocity.
    r.crate->SetPosition({0, 2, 0});
    r.Steps(3);
    EXPECT_LT(r.crate->Position().y, 2.0f);
    EXPECT_TRUE(std::isfinite(r.body->Velocity().y));
}

// A world without physics says so once for its bodies and once for its colliders; a second such
// world in the process says it again, as the first did.
TEST(PhysicsBodies, AWorldWithoutPhysicsSaysSoOnceAndEachWorldSaysIt) {
    Log::SetEchoToStderr(false);
    LogCapture log;
    for (int w = 0; w < 2; ++w) {
        World world;
        for (int i = 0; i < 2; ++i) {
            Object* o = world.CreateObject("Crate " + std::to_string(i));
            o->AddComponent<BoxCollider>();
            o->AddComponent<RigidBody>();
        }
        world.Step(0.02f);
    }
    // Two worlds with two crates each make four bodies, but one line per world makes two. The
    // colliders are counted separately in the same way.
    EXPECT_EQ(log.Count("no PhysicsWorld; rigid bodies stay inert"), 2);
    EXPECT_EQ(log.Count("no PhysicsWorld; colliders stay inert"), 2);
}

}  // namespace
}  // namespace furrow::test
