#pragma once

// The character package: the farmer's movement on foot and the camera that follows him.
#include "platform/character/CharacterCamera.h"
#include "platform/character/CharacterMovement.h"

namespace furrow {

// Registers CharacterMovement and CharacterCamera, once per process.
void RegisterCharacterTypes();

}  // namespace furrow
