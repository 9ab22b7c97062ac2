#pragma once

namespace furrow {

class Assets;

// Registers every component and record type of the runtime and the game with the type
// registry, once per process. Scenes can name only registered types.
void RegisterGameTypes();

// Teaches an assets folder the file formats beyond data records: textures, audio clips,
// animation controllers and clips.
void RegisterGameAssetLoaders(Assets& assets);

}  // namespace furrow
