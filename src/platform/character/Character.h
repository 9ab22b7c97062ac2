#pragma once

// The character package: the farmer's movement on foot and the camera that follows him.
#include "platform/character/CharacterCamera.h"
#include "platform/character/CharacterMovement.h"

namespace furrow {

// Registers CharacterMovement, CharacterCamera (and the types they build on). Safe to call more
// than once.
void RegisterCharacterTypes();

}  // namespace furrow
