/*
 * Makes the two on-foot components known to the reflection layer, each under a fixed text name.
 */
#include "platform/character/Character.h"

#include "platform/animation/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/vehicle/Joystick.h"

namespace furrow {

void RegisterCharacterTypes() {
    using CM = CharacterMovement;
    RegisterType<CM>("CharacterMovement");
    using CC = CharacterCamera;
    RegisterType<CC>("CharacterCamera");
}

}  // namespace furrow
