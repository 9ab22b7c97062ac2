/*
 * Walks a character over flat physics ground and checks where it goes, which way it faces, and
 * what the animator, a trigger and the follow camera make of it. Each test builds its own
 * FarmerRig, so no position or input carries over from one to the next. Movement is asked for
 * through SetMoveInput, a key or the on-screen joystick, the world is advanced in fixed steps, and
 * the results are read back from the objects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/character/Character.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Joystick.h"
#include "platform/vehicle/Vehicle.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

constexpr float kDt = 0.02f;

// A ready world with physics, animation and input, a ground, a camera and a farmer that takes its
// walking directions from that camera.
struct FarmerRig {
    FarmerRig() {
        Log::SetEchoToStderr(false);
        RegisterOnce({&RegisterPhysicsTypes, &RegisterAudioTypes, &RegisterAnimationTypes,
                      &RegisterVehicleTypes, &RegisterCharacterTypes});
        RegisterAnimationLoaders(*files.Get());
        world.AddSystem(std::make_unique<PhysicsWorld>());
        world.AddSystem(std::make_unique<AnimationSystem>());
        input = world.AddSystem(std::make_unique<Input>());
        Object* ground = world.CreateObject("Ground");
        // The box is 1 high, so a centre at -0.5 puts its top surface at y = 0.
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
        camera = world.CreateObject("On-foot Camera");
        farmerObject = world.CreateObject("Farmer");
        farmer = farmerObject->AddComponent<CharacterMovement>();
        farmer->cameraTransform = camera;
        Seconds(0.5f);  // stand on the ground
    }
    void Seconds(float s) {
        // Rounds to whole steps: 0.5 s is 25 steps of 0.02 s. Truncating could drop a step when
        // the float quotient lands just below a whole number.
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) world.Step(kDt);
    }
    // Drops the height, so that settling on the ground or the camera's elevation does not count as
    // distance.
    glm::vec3 Flat(glm::vec3 v) const { return {v.x, 0.0f, v.z}; }

    // Must be declared before the world, whose initializer uses it; members are also destroyed in
    // reverse order, so the files outlast the world.
    TempAssets files;
    World world{files.Get()};
    Input* input = nullptr;
    Object* camera = nullptr;
    Object* farmerObject = nullptr;
    CharacterMovement* farmer = nullptr;
};

// Input y means away from the camera and x means to its right. At yaw 90 the camera heads along
// +X, so {0, 1} must lead to +X and {1, 0} to -Z.
TEST(CharacterMovement, WalksRelativeToTheCamerasHeadingFacesTheWayAndStops) {
    const struct {
        float cameraYaw;  // degrees about +Y
        glm::vec2 input;
        glm::vec3 expected;  // world direction
    } cases[] = {
        {0.0f, {0, 1}, {0, 0, 1}},   {0.0f, {1, 0}, {1, 0, 0}},    {90.0f, {0, 1}, {1, 0, 0}},
        {90.0f, {1, 0}, {0, 0, -1}}, {180.0f, {0, 1}, {0, 0, -1}}, {-90.0f, {-1, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        FarmerRig r;
        // Pitched down like a real follow camera: only the heading counts.
        r.camera->SetRotation(glm::angleAxis(glm::radians(c.cameraYaw), glm::vec3(0, 1, 0)) *
                              glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
        const glm::vec3 from = r.farmerObject->Position();
        r.farmer->SetMoveInput(c.input);
        r.Seconds(1.0f);
        const glm::vec3 moved = r.Flat(r.farmerObject->Position() - from);
        const std::string where = "yaw " + std::to_string(c.cameraYaw);
        // A dot product of 0.995 allows about 6 degrees between the path and the expected
        // direction; the 0.99 for facing allows about 8.
        EXPECT_GT(glm::dot(glm::normalize(moved), c.expected), 0.995f) << where;
        EXPECT_NEAR(glm::length(moved), 2.4f, 0.25f) << where << ": 2.5 m/s less the start";
        EXPECT_GT(glm::dot(r.farmerObject->Forward(), c.expected), 0.99f) << where << " faces it";
        EXPECT_NEAR(r.farmerObject->Up().y, 1.0f, 1e-4f) << where << " stays upright";
        EXPECT_TRUE(r.farmer->IsWalking());

        r.farmer->SetMoveInput({0, 0});
        // Gives the farmer two steps to halt before the reference position is taken; after that he
        // may drift less than 0.01 in a whole second.
        r.Seconds(0.04f);
        const glm::vec3 stopped = r.farmerObject->Position();
        r.Seconds(1.0f);
        EXPECT_LT(glm::length(r.Flat(r.farmerObject->Position() - stopped)), 0.01f) << where;
        EXPECT_FALSE(r.farmer->IsWalking());
    }
}

TEST(CharacterMovement, TheKeysAndTheOnScreenJoystickMoveItToo) {
    FarmerRig r;
    // The rig's camera is not rotated, so moving right is moving along +X.
    r.input->PressKey(Key::D);
    r.Seconds(1.0f);
    EXPECT_GT(r.farmerObject->Position().x, 1.5f);
    r.input->ReleaseKey(Key::D);
    // Lets the walk from the key end, so that the distance measured below comes from the stick
    // alone.
    r.Seconds(0.5f);

    auto* stick = r.world.CreateObject("Stick")->AddComponent<Joystick>();
    r.farmer->joystick = stick;
    PointerEvent e;
    // One event is reused for press, begin drag and drag, in the order a finger would cause them.
    // Only the position changes, from its starting value to 100 up.
    e.pointerId = 1;
    stick->OnPointerDown(e);
    stick->OnBeginDrag(e);
    e.position = {0, 100};  // full up
    stick->OnDrag(e);
    const float z = r.farmerObject->Position().z;
    r.Seconds(1.0f);
    EXPECT_GT(r.farmerObject->Position().z - z, 2.0f);
    stick->OnEndDrag(e);
    r.Seconds(0.1f);
    EXPECT_FALSE(r.farmer->IsWalking());
}

TEST(CharacterMovement, PlaysIdleAndWalkStates) {
    FarmerRig r;
    r.files.Write("farmer.controller.json", R"({"defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1, "loop": true},
        {"name": "Walk", "length": 0.8, "loop": true}]})");
    std::vector<std::string> errors;
    // The animator arrives after the farmer has already run for half a second, so the movement
    // component has to pick up one that was added late.
    auto* animator = r.farmerObject->AddComponent<Animator>();
    animator->controller =
        r.files.Get()->Load<AnimatorController>("farmer.controller.json", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    r.Seconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    r.farmer->SetMoveInput({0, 1});
    r.Seconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    r.farmer->SetMoveInput({0, 0.05f});  // inside the dead zone
    r.Seconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// What a vehicle-entry trigger does: it tells the farmer by the component on the collider's
// object.
class EntryProbe : public Component {
public:
    int farmers = 0;

protected:
    void OnTriggerEnter(Collider* other) override {
        // Counts entries, not time spent inside; a collider may be null, and one on an object
        // without the movement component is ignored.
        if (other && other->GetObject().GetComponent<CharacterMovement>()) ++farmers;
    }
};

TEST(CharacterMovement, ATriggerRecognisesTheFarmerByItsMovementComponent) {
    FarmerRig r;
    Object* door = r.world.CreateObject("Door");
    // The trigger spans z = 2.5 to 3.5. Two seconds at 2.5 m/s carry the farmer from z = 0 to
    // nearly 5, in at one side and out at the other, and that must count as one entry.
    door->SetPosition({0, 1, 3});
    auto* box = door->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 1});
    box->SetTrigger(true);
    auto* probe = door->AddComponent<EntryProbe>();
    r.farmer->SetMoveInput({0, 1});
    r.Seconds(2.0f);
    EXPECT_EQ(probe->farmers, 1);
}

}  // namespace
}  // namespace furrow::test

namespace furrow::test {
namespace {

TEST(CharacterCamera, FollowsTheFarmerAtItsOwnHeadingSoTheStickKeepsItsMeaning) {
    FarmerRig r;
    // Turned before the camera component is added, since the camera takes its starting heading
    // from the target.
    r.farmerObject->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* follow = r.camera->AddComponent<CharacterCamera>();
    follow->target = r.farmerObject;
    r.Seconds(0.1f);
    EXPECT_NEAR(follow->heading, 90.0f, 0.5f) << "the farmer's heading at the start";
    // Points from the camera to the farmer, so a positive x means that the camera stands on his -X
    // side.
    const glm::vec3 behind = r.Flat(r.farmerObject->Position() - r.camera->Position());
    EXPECT_NEAR(glm::length(behind), 7.0f, 0.1f);
    EXPECT_GT(glm::normalize(behind).x, 0.99f) << "behind him, looking +X";

    r.farmer->SetMoveInput({0.0f, 1.0f});  // up on the stick
    // Three seconds at 2.5 m/s is about 7.5 m, which makes 5 a loose lower bound. Had the camera
    // stayed put, the gap would have grown to about 14, far outside the margin checked below.
    r.Seconds(3.0f);
    EXPECT_GT(r.farmerObject->Position().x, 5.0f) << "walks away from the camera";
    EXPECT_NEAR(follow->heading, 90.0f, 1e-3f) << "the camera does not turn with him";
    EXPECT_NEAR(glm::length(r.Flat(r.farmerObject->Position() - r.camera->Position())), 7.0f, 1.5f)
        << "and keeps up";
}

}  // namespace
}  // namespace furrow::test
