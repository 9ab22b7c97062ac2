#pragma once

// The character package: the farmer's movement on foot.
#include "platform/character/CharacterMovement.h"

namespace furrow {

// Registers CharacterMovement, once per process.
void RegisterCharacterTypes();

}  // namespace furrow
