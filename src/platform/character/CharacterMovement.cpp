/*
 * Turns the summed move input into a horizontal body velocity and a gradual turn in each fixed
 * step, then lets each frame pick the matching animation. The fixed step writes input_, walking_
 * and direction_; Animate and the public getters only read them. Creation makes sure there is a
 * body before enabling freezes its rotation.
 */
#include "platform/character/CharacterMovement.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/animation/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/Joystick.h"

namespace furrow {
namespace {

constexpr float kFarmerMass = 70.0f;   // kg
constexpr float kFarmerHeight = 1.8f;  // metres, capsule end to end
constexpr float kFarmerRadius = 0.3f;  // metres
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Horizontal unit direction of v, or zero when v is nearly vertical or zero, which avoids dividing
// by a tiny length.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    const float l = glm::length(v);
    return l > 1e-4f ? v / l : glm::vec3(0.0f);
}

}  // namespace

CharacterMovement::CharacterMovement() : Component(TickFixed | TickFrame) {}

void CharacterMovement::OnCreated() {
    Object& self = GetObject();
    // An object that brings its own body keeps its mass and colliders untouched.
    if (self.GetComponent<RigidBody>()) return;
    if (!self.GetComponent<Collider>()) {
        auto* capsule = self.AddComponent<CapsuleCollider>();
        capsule->SetRadius(kFarmerRadius);
        capsule->SetHeight(kFarmerHeight);
        // Half the height puts the capsule's lower end at the object's origin, so it spans 0 to
        // 1.8 m above it.
        capsule->SetCenter(glm::vec3(0.0f, kFarmerHeight * 0.5f, 0.0f));
    }
    auto* body = self.AddComponent<RigidBody>();
    body->SetMass(kFarmerMass);
}

void CharacterMovement::OnEnabled() {
    if (auto* body = GetObject().GetComponent<RigidBody>())
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
}

void CharacterMovement::SetMoveInput(glm::vec2 input) {
    // NaN would pass through the clamp and reach the body's velocity, so a non-finite input counts
    // as no input.
    scripted_ = std::isfinite(input.x) && std::isfinite(input.y)
                    ? glm::clamp(input, glm::vec2(-1.0f), glm::vec2(1.0f))
                    : glm::vec2(0.0f);
}

const Object* CharacterMovement::CameraObject() const {
    if (const Object* c = cameraTransform.Get()) return c;
    if (Camera* main = Camera::Main(GetWorld())) return &main->GetObject();
    return nullptr;
}

glm::vec2 CharacterMovement::ReadInput() const {
    glm::vec2 in = scripted_;
    if (useKeyboard)
        if (const Input* input = GetWorld().GetSystem<Input>())
            in += glm::vec2(input->GetAxis("Horizontal"), input->GetAxis("Vertical"));
    if (const Joystick* stick = joystick.Get(); stick && stick->IsActiveAndEnabled())
        in += stick->Value();
    const float l = glm::length(in);
    // Only longer sums are shortened: keys at (1, 1) become about (0.71, 0.71), while a
    // half-pushed stick keeps its 0.5 and walks slower.
    return l > 1.0f ? in / l : in;
}

void CharacterMovement::OnFixedStep() {
    RigidBody* body = GetObject().GetComponent<RigidBody>();
    input_ = ReadInput();
    // The second test matters when deadZone is 0: without it a zero input would count as walking,
    // with no direction to turn to.
    walking_ = glm::length(input_) >= std::clamp(deadZone, 0.0f, 1.0f) && input_ != glm::vec2(0);

    glm::vec3 forward(0.0f, 0.0f, 1.0f), right(1.0f, 0.0f, 0.0f);
    if (const Object* cam = CameraObject()) {
        const glm::vec3 f = Flat(cam->Forward());
        if (f != glm::vec3(0.0f)) {
            forward = f;
            // Forward (0, 0, 1) gives right (1, 0, 0), and forward (1, 0, 0) gives (0, 0, -1).
            right = glm::vec3(f.z, 0.0f, -f.x);  // +X is right of +Z
        }
    }
    const glm::vec3 move = walking_ ? right * input_.x + forward * input_.y : glm::vec3(0.0f);
    direction_ = Flat(move);
    const glm::vec3 velocity = move * std::max(0.0f, walkSpeed);
    if (!body) return;

    const float dt = GetTime().DeltaTime();
    if (body->IsKinematic()) {
        if (walking_) body->MovePosition(GetObject().Position() + velocity * dt);
    } else {
        const glm::vec3 v = body->Velocity();
        // Keeps the vertical speed, so falling goes on; standing still sets the horizontal part to
        // zero, which stops any slide.
        body->SetVelocity(glm::vec3(velocity.x, v.y, velocity.z));
    }
    if (walking_) {
        const glm::quat current = GetObject().Rotation();
        const glm::quat goal = glm::quatLookAtLH(direction_, kUp);
        // A quaternion and its negative are the same rotation, hence abs; the cap at 1 keeps
        // rounding from making acos return NaN.
        const float dot = std::min(1.0f, std::abs(glm::dot(current, goal)));
        const float angle = glm::degrees(2.0f * std::acos(dot));
        if (angle > 0.5f) {
            // The part of the remaining angle this step may cover: 540 degrees per second over
            // 0.02 s is 10.8 degrees, or 0.12 of a 90 degree turn. The 0.5 degree threshold above
            // keeps the divisor away from zero.
            const float share = std::min(1.0f, std::max(0.0f, turnSpeed) * dt / angle);
            body->MoveRotation(glm::slerp(current, goal, share));
        }
    }
}

void CharacterMovement::OnFrame() {
    Animate();
}

void CharacterMovement::Animate() {
    Animator* a = animator.Get();
    if (!a) a = GetObject().GetComponentInChildren<Animator>();
    if (!a) return;
    const int state = walking_ ? 1 : 0;
    if (state == shownState_) return;
    // Recorded before the name check, so an empty state name is skipped once per change. With no
    // animator nothing is recorded, and one that turns up later still gets the current state.
    shownState_ = state;
    const std::string& name = walking_ ? walkState : idleState;
    if (name.empty()) return;
    a->CrossFade(name, std::max(0.0f, animationFade));
}

}  // namespace furrow
