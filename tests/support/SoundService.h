#pragma once

// The game's sound service as the boot scene leaves one behind, for the tests of what plays.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "settings_audio/SoundManager.h"

namespace furrow::test {

// A clip named as given; long enough that no sound of a test ends by itself, so live voices
// count the plays.
inline Clip NamedClip(const std::string& name) {
    return Clip{AudioClip::FromSamples(name, std::vector<std::int16_t>(120 * 1000, 500), 1, 1000),
                name};
}

inline ClipArray NamedClips(const std::string& prefix, int n) {
    ClipArray out;
    for (int i = 0; i < n; ++i) out.push_back(NamedClip(prefix + std::to_string(i)));
    return out;
}

// A service on the object: its music and effects sources, which play nothing when enabled,
// and no clips.
inline SoundManager* MakeSoundService(Object& o) {
    o.SetActive(false);
    auto* sm = o.AddComponent<SoundManager>();
    auto* bg = o.AddComponent<AudioSource>();
    auto* sfx = o.AddComponent<AudioSource>();
    bg->playOnEnable = sfx->playOnEnable = false;
    sm->bgAudioSource = bg;
    sm->sfxAudioSource = sfx;
    o.SetActive(true);
    return sm;
}

// Plays of the clip of that name seen by the audio device (one-shots and restarts).
inline int Plays(const NullAudioBackend& audio, const std::string& clip) {
    int n = 0;
    for (VoiceId id : audio.Voices())
        if (const VoiceState* v = audio.Voice(id); v && v->clip && v->clip->Name() == clip)
            n += audio.Starts(id);
    return n;
}

}  // namespace furrow::test
