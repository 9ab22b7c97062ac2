#pragma once

namespace furrow {

// Registers every component and record type of the runtime and the game with the type
// registry, once per process. Scenes can name only registered types.
void RegisterGameTypes();

}  // namespace furrow
