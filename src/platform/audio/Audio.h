#pragma once

// The audio package: clips, sources, listeners and the audio system (on OpenAL Soft).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace furrow {

class Assets;

// Registers AudioSource and AudioListener with the type registry, once per process.
void RegisterAudioTypes();
// Lets the assets folder load AudioClip assets from .wav (16-bit PCM) and .ogg (Vorbis) files.
void RegisterAudioLoaders(Assets& assets);

}  // namespace furrow
