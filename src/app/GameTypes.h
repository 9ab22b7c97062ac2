#pragma once

namespace furrow {

class Assets;

// Registers every component and record type of the runtime and the game with the type
// registry: each folder's own registration, once per process, in the order they build on each
// other. Scenes can name only registered types.
void RegisterAllTypes();

// Teaches an assets folder the file formats beyond data records: textures, audio clips,
// animation controllers and clips.
void RegisterAllAssetLoaders(Assets& assets);

}  // namespace furrow
