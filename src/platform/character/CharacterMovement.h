#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace furrow {

class Animator;
class Joystick;
class Object;
class RigidBody;
void RegisterCharacterTypes();

// The farmer on foot: walks on the ground from a move input taken relative to the on-foot
// camera's heading, turns to face where it walks, and plays an idle or a walk state.
//
// It moves a dynamic RigidBody on its object, upright (rotation frozen, set here), by setting
// its horizontal velocity each fixed step, so gravity, slopes and walls stay the physics
// layer's. Without a RigidBody it makes one (70 kg) with a capsule collider (if the object has
// no collider) on its first activation. A kinematic body is moved instead, through walls.
// The move input is the sum of the keys ("Horizontal", "Vertical"), the on-screen joystick and
// SetMoveInput, at most 1 long. Triggers recognise the farmer by this component.
class CharacterMovement final : public Component {
public:
    FURROW_FIELDS(CharacterMovement);
    CharacterMovement();

    FURROW_FIELD(float, walkSpeed) = 2.5f;    // m/s at full input
    FURROW_FIELD(float, turnSpeed) = 540.0f;  // degrees per second towards the direction of travel
    // The on-foot camera (its heading gives "forward"); null: the main camera, else world +Z.
    FURROW_FIELD(Ref<Object>, cameraTransform);
    FURROW_FIELD(Ref<Joystick>, joystick);   // on-screen stick, optional
    FURROW_FIELD(bool, useKeyboard) = true;  // read the Horizontal and Vertical axes
    // Null: the first animator on the object or below, if any
    FURROW_FIELD(Ref<Animator>, animator);
    FURROW_FIELD(std::string, idleState) = "Idle";
    FURROW_FIELD(std::string, walkState) = "Walk";
    FURROW_FIELD(float, animationFade) = 0.15f;  // seconds of cross-fade between idle and walk
    FURROW_FIELD(float, deadZone) = 0.1f;        // input length below which the farmer stands, 0..1

    // A scripted move input (x right, y forward, -1..1), kept until changed; (0, 0) clears it.
    void SetMoveInput(glm::vec2 input);
    // The input and world direction (unit, or zero when standing) of the last fixed step.
    glm::vec2 MoveInput() const { return input_; }
    glm::vec3 MoveDirection() const { return direction_; }
    bool IsWalking() const { return walking_; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFixedStep() override;
    void OnFrame() override;

private:
    friend void RegisterCharacterTypes();
    glm::vec2 ReadInput() const;
    const Object* CameraObject() const;
    void Animate();

    glm::vec2 scripted_{0.0f};
    glm::vec2 input_{0.0f};
    glm::vec3 direction_{0.0f};
    bool walking_ = false;
    int shownState_ = -1;  // 0 idle, 1 walk, -1 none yet
};

}  // namespace furrow
