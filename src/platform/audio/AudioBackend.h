#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"

namespace furrow {

using VoiceId = std::uint32_t;

// What one playing sound should be doing right now. The audio system keeps the time of every
// voice itself (real time, pitch-scaled), so both backends agree on what plays.
struct VoiceState {
    std::shared_ptr<const AudioClip> clip;
    std::uint32_t start = 0;  // bumped on every (re)start; the backend then plays from offset
    float offset = 0.0f;      // seconds into the clip where the latest start begins
    bool paused = false;
    bool loop = false;
    float gain = 1.0f;   // 0..1, volume and mute applied
    float pitch = 1.0f;  // playback rate, 0.01..4
    // Metres from the listener in its own axes (+x right, +y up, +z ahead); the origin for
    // sounds that are not spatial.
    glm::vec3 position{0.0f};
    float minDistance = 1.0f;    // metres: full volume up to here
    float maxDistance = 500.0f;  // metres: no further attenuation beyond
};

// The device side of the audio system: voices come and go by id, and the system describes
// each one every frame.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string Name() const = 0;
    // 0 when no listener hears; 1 otherwise.
    virtual void SetListenerGain(float gain) = 0;
    // Creates the voice on first sight; a new start or clip restarts it from state.offset.
    virtual void SyncVoice(VoiceId id, const VoiceState& state) = 0;
    // Stops the voice and forgets it.
    virtual void ReleaseVoice(VoiceId id) = 0;
    // Whether the device reports the voice as playing (not paused, not finished).
    virtual bool IsVoicePlaying(VoiceId id) const = 0;
    // After the frame's voices are synced: frees what no voice uses any more.
    virtual void EndFrame() {}
    // Bytes of sound the device holds (its copies of clips, the queues of streamed ones).
    virtual std::size_t DeviceBytes() const { return 0; }
};

// Plays nothing and keeps what it was told, for headless runs and tests.
class NullAudioBackend final : public AudioBackend {
public:
    std::string Name() const override { return "null"; }
    void SetListenerGain(float gain) override { listenerGain_ = gain; }
    void SyncVoice(VoiceId id, const VoiceState& state) override;
    void ReleaseVoice(VoiceId id) override { voices_.erase(id); }
    bool IsVoicePlaying(VoiceId id) const override;

    float ListenerGain() const { return listenerGain_; }
    // The last state of a live voice, or null.
    const VoiceState* Voice(VoiceId id) const;
    std::vector<VoiceId> Voices() const;
    // Live voices that play (not paused) a clip.
    int PlayingCount() const;
    // How many times the voice was (re)started.
    int Starts(VoiceId id) const;

private:
    struct Entry {
        VoiceState state;
        int starts = 0;
    };
    std::unordered_map<VoiceId, Entry> voices_;
    float listenerGain_ = 0.0f;
};

// A backend that mixes into memory on request instead of to a device (no sound card needed):
// tests that listen, and tools that render sound offline.
class LoopbackAudioBackend : public AudioBackend {
public:
    virtual int Frequency() const = 0;  // Hz
    // Mixes the next frames of stereo float samples (left, right, left, ...).
    virtual void Render(std::span<float> interleavedStereo) = 0;
};

}  // namespace furrow
