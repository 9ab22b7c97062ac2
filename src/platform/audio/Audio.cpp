/*
 * Connects audio to the engine's shared services: it exposes the source's fields and operations by
 * name through the type registry, and gives Assets a loader that turns a file into an AudioClip.
 * The loader resolves the path, reads the whole file into memory and leaves the decoding to
 * DecodeAudio.
 */
#include "platform/audio/Audio.h"

#include <fstream>
#include <iterator>

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterAudioTypes() {
    RegisterType<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause);
    RegisterType<AudioListener>("AudioListener");
}

void RegisterAudioLoaders(Assets& assets) {
    // Each failure adds one message to errors and returns null, so the caller learns the reason
    // from the list.
    assets.RegisterLoader<AudioClip>([](Assets& a, const std::string& relative,
                                        std::vector<std::string>& errors) -> std::shared_ptr<void> {
        std::string error;
        const auto path = a.Resolve(relative, &error);
        if (!path) {
            errors.push_back(error);
            return nullptr;
        }
        std::ifstream in(*path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // A file that fails to open sets the fail bit without end-of-file and is reported here,
        // rather than as an unknown format by the decoder.
        if (!in && !in.eof()) {
            errors.push_back(relative + ": cannot be read");
            return nullptr;
        }
        auto clip = DecodeAudio(bytes, relative, &error);
        if (!clip) errors.push_back(error);
        return clip;
    });
}

}  // namespace furrow
