#pragma once

namespace furrow {

// Registers the level session's component and record types (and the presentation
// pieces it holds), once.
void RegisterGameplayTypes();

}  // namespace furrow
