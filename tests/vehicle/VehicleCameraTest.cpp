/*
 * Checks where the vehicle camera stands and looks, and which vehicle and cameras the scene
 * registry names. A shared rig builds one vehicle, a camera object and a lens camera as its child,
 * and turns the camera's place into metres behind and above the vehicle. The tests write the
 * camera's fields directly, then step the world before measuring its place. The registry test
 * reads its results straight after each change instead.
 */
#include <gtest/gtest.h>

#include "VehicleRig.h"
#include "platform/render/Camera.h"

namespace furrow::test {
namespace {

struct CameraRig : VehicleRig {
    CameraRig() {
        vehicle = Vehicle();
        Object* o = world.CreateObject("Vehicle Camera");
        camera = o->AddComponent<VehicleCamera>();
        Object* lens = world.CreateObject("Main Camera", o);
        lensCamera = lens->AddComponent<Camera>();
        Steps(1);
    }
    // The camera's place relative to the vehicle: metres behind (along -forward) and above.
    glm::vec2 BehindAndAbove() const {
        const Object& v = vehicle->GetObject();
        // From the vehicle to the camera in world space. A camera behind gives a negative dot
        // product with forward, hence the minus: {0, 2.5, -7} with forward +z gives {7, 2.5}, and
        // a camera in front gives a negative first number.
        const glm::vec3 d = camera->GetObject().Position() - v.Position();
        return {-glm::dot(d, v.Forward()), d.y};
    }
    VehicleController* vehicle;
    VehicleCamera* camera;
    Camera* lensCamera;
};

TEST(VehicleCamera, FollowsBehindAndPointingItAtAVehicleTakesItsDistanceAndHeight) {
    CameraRig r;
    EXPECT_EQ(r.camera->Followed(), r.vehicle) << "the active player vehicle, with no target";
    EXPECT_NEAR(r.BehindAndAbove().x, 7.0f, 0.01f);
    EXPECT_NEAR(r.BehindAndAbove().y, 2.5f, 0.01f);

    r.vehicle->tpsDistance = 11.0f;  // an implement's values
    r.vehicle->tpsHeight = 4.0f;
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 7.0f, 0.01f) << "taken only when pointed at it";
    // The vehicle was already followed by default; naming it as the target is what brings its 11
    // and 4 to the camera.
    r.camera->SetTarget(r.vehicle);
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 11.0f, 0.01f);
    EXPECT_NEAR(r.BehindAndAbove().y, 4.0f, 0.01f);

    const glm::vec3 look = r.camera->GetObject().Forward();
    const glm::vec3 toVehicle =
        glm::normalize(r.vehicle->GetObject().Position() - r.camera->GetObject().Position());
    EXPECT_GT(glm::dot(look, toVehicle), 0.98f) << "looks at the vehicle";

    // Looking ahead: the same place, aimed at the ground beyond the vehicle; not in the win view.
    r.camera->tpsLookAhead = 6.0f;
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 11.0f, 0.01f);
    const Object& v = r.vehicle->GetObject();
    const glm::vec3 ahead = v.Position() + v.Forward() * 6.0f + glm::vec3(0, 1, 0);
    // Seen from 11 m behind and 4 m up, this point lies about 10 degrees down, and the point 1 m
    // above the vehicle about 15. A dot product of 0.999 allows some 2.6 degrees, so the two aims
    // cannot be confused.
    EXPECT_GT(glm::dot(r.camera->GetObject().Forward(),
                       glm::normalize(ahead - r.camera->GetObject().Position())),
              0.999f);
    r.camera->lookBackAtWin = true;
    r.Steps(1);
    EXPECT_GT(
        glm::dot(r.camera->GetObject().Forward(), glm::normalize(v.Position() + glm::vec3(0, 1, 0) -
                                                                 r.camera->GetObject().Position())),
        0.999f)
        << "the win view looks at the vehicle";
}

TEST(VehicleCamera, PinchZoomMovesTheFollowDistanceUntilTheDistanceIsSetAgain) {
    CameraRig r;
    r.camera->tpsFarDistance = 15.0f;
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 15.0f, 0.01f);
    r.camera->tpsDistance = 15.0f;  // as the tug-of-war set-up does
    // The followed point shifts 6 m behind the vehicle and the camera keeps 15 m from it: 15 + 6 =
    // 21.
    r.camera->tpsOffset = {0, 0, -6};
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 21.0f, 0.01f) << "the offset moves the followed point";
}

TEST(VehicleCamera, FollowsTheHeadingLockedOrSwingingAfterIt) {
    for (bool locked : {true, false}) {
        CameraRig r;
        r.camera->tpsLockY = locked;
        r.Steps(1);
        // The vehicle turns on the spot, so its new forward is square to the old line to the
        // camera: a camera that has not moved measures about 0 behind, one that follows at once
        // measures 7.
        r.vehicle->GetObject().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        r.Steps(1);
        const float behind = r.BehindAndAbove().x;
        if (locked) {
            EXPECT_NEAR(behind, 7.0f, 0.01f);
        } else {
            EXPECT_LT(behind, 6.0f) << "still swinging round";
            r.Seconds(3.0f);
            EXPECT_NEAR(r.BehindAndAbove().x, 7.0f, 0.05f);
        }
    }
}

TEST(VehicleCamera, OrbitTurnsWhereTheModeAllowsAndEasesBack) {
    CameraRig r;
    // The angles change without a step. 100 in x gives 30 degrees of yaw; 1000 in y is far enough
    // to run into the pitch limit.
    r.camera->Orbit({100, 1000});
    EXPECT_NEAR(r.camera->OrbitYaw(), 30.0f, 1e-3f);
    EXPECT_EQ(r.camera->OrbitPitch(), r.camera->maxOrbitPitch);
    r.Steps(1);
    EXPECT_LT(r.BehindAndAbove().x, 6.0f) << "orbited aside";
    r.Seconds(1.5f);
    EXPECT_NEAR(r.camera->OrbitYaw(), 30.0f, 1e-3f) << "held until the reset delay";
    r.Seconds(1.5f);
    // Exactly zero: the easing ends on the rest angles and does not just approach them.
    EXPECT_EQ(r.camera->OrbitYaw(), 0.0f);
    EXPECT_EQ(r.camera->OrbitPitch(), 0.0f);

    r.camera->SetCameraMode(VehicleCameraMode::Top);
    r.camera->Orbit({100, 0});
    EXPECT_EQ(r.camera->OrbitYaw(), 0.0f) << "no orbit in the top view by default";
    r.Steps(1);
    const glm::vec3 above = r.camera->GetObject().Position() - r.vehicle->GetObject().Position();
    EXPECT_NEAR(above.y, r.camera->topHeight, 1e-3f);
    EXPECT_LT(r.camera->GetObject().Forward().y, -0.99f) << "looks straight down";
}

TEST(VehicleCamera, TheWinViewLooksBackFromTheFrontAndTurnsAtTimeScaleZero) {
    CameraRig r;
    r.camera->lookBackAtWin = true;
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, -7.0f, 0.1f) << "in front of the vehicle";
    r.world.GetTime().SetTimeScale(0.0f);
    const glm::vec3 at = r.camera->GetObject().Position();
    // At time scale zero the vehicle stands still, so a change of place here is the camera's own
    // and cannot depend on scaled time.
    r.Seconds(1.0f);
    EXPECT_GT(glm::length(r.camera->GetObject().Position() - at), 0.5f);
}

TEST(VehicleCamera, ComesInFrontOfATreeBetweenItAndTheVehicleAndBackOutOnceClear) {
    CameraRig r;
    // A trunk 4 m behind the vehicle, across the line of view (the camera stands 7 m back).
    Object* tree = r.world.CreateObject("Tree");
    tree->SetPosition({0, 2.0f, -4.0f});
    tree->AddComponent<BoxCollider>()->SetSize({3, 6, 0.6f});
    // A loose body (a bale) nearer on the line of view does not count.
    Object* bale = r.world.CreateObject("Bale");
    bale->SetPosition({0, 2.2f, -2.2f});
    bale->AddComponent<BoxCollider>();
    bale->AddComponent<RigidBody>()->SetUseGravity(false);
    r.Steps(2);
    const float behind = r.BehindAndAbove().x;
    // The trunk is 0.6 m deep and centred 4 m back, so its near face is at 3.7 m.
    EXPECT_LT(behind, 3.8f) << "in front of the trunk";
    EXPECT_GT(behind, 2.0f);

    r.world.DestroyImmediate(tree);
    r.Steps(1);
    EXPECT_LT(r.BehindAndAbove().x, 4.5f) << "eases back out";
    r.Seconds(1.0f);
    EXPECT_NEAR(r.BehindAndAbove().x, 7.0f, 0.01f);
    EXPECT_NEAR(r.BehindAndAbove().y, 2.5f, 0.01f);

    r.camera->avoidObstacles = false;
    // Same size and place as the tree, so the switch is the only difference.
    Object* wall = r.world.CreateObject("Wall");
    wall->SetPosition({0, 2.0f, -4.0f});
    wall->AddComponent<BoxCollider>()->SetSize({3, 6, 0.6f});
    r.Steps(1);
    EXPECT_NEAR(r.BehindAndAbove().x, 7.0f, 0.01f) << "switched off, it stays where it is";
}

TEST(VehicleSceneRegistry, TracksThePlayersVehicleAndCamera) {
    CameraRig r;
    VehicleSceneRegistry& registry = VehicleSceneRegistry::Of(r.world);
    EXPECT_EQ(registry.ActivePlayerVehicle(), r.vehicle);
    EXPECT_EQ(registry.ActivePlayerCamera(), r.camera);
    EXPECT_EQ(registry.ActiveMainCamera(), r.lensCamera);

    // Declared before the subscription, whose listener refers to it. The final count is one for
    // the second vehicle, one for switching it off and one for destroying the first.
    int changes = 0;
    const Subscription heard = VehicleSceneRegistry::OnVehicleChanged().Listen([&] { ++changes; });
    VehicleController* other = r.Vehicle("Other", {10, 0.45f, 0});
    EXPECT_EQ(registry.ActivePlayerVehicle(), other);
    other->GetObject().SetActive(false);
    EXPECT_EQ(registry.ActivePlayerVehicle(), r.vehicle) << "the one enabled before takes over";
    // r.vehicle dangles from here on, so nothing below may use it, BehindAndAbove() included.
    r.world.DestroyImmediate(&r.vehicle->GetObject());
    EXPECT_EQ(registry.ActivePlayerVehicle(), nullptr);
    EXPECT_EQ(changes, 3);
    r.Steps(1);  // the camera follows nothing, quietly
}

}  // namespace
}  // namespace furrow::test
