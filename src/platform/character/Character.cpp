#include "platform/character/Character.h"

#include "platform/animation/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/vehicle/Joystick.h"

namespace furrow {

void RegisterCharacterTypes() {
    using CM = CharacterMovement;
    RegisterType<CM>("CharacterMovement")
        .Field("walkSpeed", &CM::walkSpeed)
        .Field("turnSpeed", &CM::turnSpeed)
        .Field("cameraTransform", &CM::cameraTransform)
        .Field("joystick", &CM::joystick)
        .Field("useKeyboard", &CM::useKeyboard)
        .Field("animator", &CM::animator)
        .Field("idleState", &CM::idleState)
        .Field("walkState", &CM::walkState)
        .Field("animationFade", &CM::animationFade)
        .Field("deadZone", &CM::deadZone);
}

}  // namespace furrow
