#pragma once

namespace furrow {

// Registers the level session's component and record types, once per process.
void RegisterGameplayTypes();

}  // namespace furrow
