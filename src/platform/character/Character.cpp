/*
 * Lists the tunable fields of the walking and camera components with the engine's reflection, each
 * as a text name paired with a member pointer. Running state, such as the walking flag and the
 * last input, is left out.
 */
#include "platform/character/Character.h"

#include "platform/animation/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/vehicle/Joystick.h"

namespace furrow {

void RegisterCharacterTypes() {
    using CM = CharacterMovement;
    // The text names stand apart from the C++ members: renaming a member leaves its registered
    // name as it was, and a new field stays unknown to reflection until it gets a line here.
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
    using CC = CharacterCamera;
    RegisterType<CC>("CharacterCamera")
        .Field("target", &CC::target)
        .Field("distance", &CC::distance)
        .Field("height", &CC::height)
        .Field("lookHeight", &CC::lookHeight)
        .Field("heading", &CC::heading)
        .Field("headingFromTarget", &CC::headingFromTarget)
        .Field("followSpeed", &CC::followSpeed);
}

}  // namespace furrow
