#pragma once

// The character package: the farmer's movement on foot.
#include "platform/character/CharacterMovement.h"

namespace furrow {

// Registers CharacterMovement (and the types it builds on). Safe to call more than once.
void RegisterCharacterTypes();

}  // namespace furrow
