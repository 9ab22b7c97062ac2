#include "platform/audio/Audio.h"

#include <fstream>

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterAudioTypes() {
    RegisterType<AudioSource>("AudioSource")
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause);
    RegisterType<AudioListener>("AudioListener");
}

namespace {

// Reads only the file: it may run on a worker thread ahead of the load (Assets::Prefetch).
std::shared_ptr<void> LoadClipFile(const Assets& a, const std::string& relative,
                                   std::vector<std::string>& errors) {
    std::string error;
    const auto path = a.Resolve(relative, &error);
    if (!path) {
        errors.push_back(error);
        return nullptr;
    }
    std::ifstream in(*path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        errors.push_back(relative + ": cannot be read");
        return nullptr;
    }
    // Songs are kept compressed and decoded as they play; effects are decoded once, here.
    auto clip = LoadAudio(std::move(bytes), relative, &error);
    if (!clip) errors.push_back(error);
    return clip;
}

}  // namespace

void RegisterAudioLoaders(Assets& assets) {
    assets.RegisterLoader<AudioClip>(
        [](Assets& a, const std::string& relative, std::vector<std::string>& errors) {
            return LoadClipFile(a, relative, errors);
        });
    assets.RegisterParallelLoader<AudioClip>({".wav", ".ogg"}, LoadClipFile);
}

}  // namespace furrow
