#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/engine/World.h"

namespace furrow {

class AudioListener;
class AudioSource;

// Sources, listeners and the device of one World (a device of backend/openal, or the null
// backend). Add it to the world before any scene loads.
// Each Present advances every voice by the frame's real time (pitch-scaled), ends the clips
// that ran out and describes every voice to the backend, placed relative to the listener.
class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    AudioBackend& Backend() const { return *backend_; }
    // The listener that hears, or null.
    AudioListener* ActiveListener() const;
    // Voices playing or paused (main clips and one-shots).
    std::size_t VoiceCount() const { return voices_.size(); }
    // Bytes of sound in memory: every clip of the process, and what the device copied of them.
    std::size_t MemoryBytes() const { return AudioClip::LiveBytes() + backend_->DeviceBytes(); }

    void Present(World& world) override;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Voice {
        Ref<AudioSource> owner;
        std::shared_ptr<const AudioClip> clip;
        double time = 0.0;         // seconds into the clip
        float startOffset = 0.0f;  // where the latest start began
        std::uint32_t start = 1;
        float volumeScale = 1.0f;
        bool oneShot = false;
        bool paused = false;
        bool fresh = true;  // started this frame: its time runs from the next frame on
    };

    VoiceId StartVoice(AudioSource& owner, std::shared_ptr<const AudioClip> clip, bool oneShot,
                       float volumeScale);
    void Restart(Voice& v, std::shared_ptr<const AudioClip> clip, float offset);
    void StopAll(AudioSource& owner);
    void SetPaused(AudioSource& owner, bool paused);
    void Release(VoiceId id);
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Sync(VoiceId id, const Voice& v, const AudioSource& s, const Object* listener);

    std::unique_ptr<AudioBackend> backend_;
    std::unordered_map<VoiceId, Voice> voices_;
    // Entries of voices that ended, kept to hold the next ones: a sound started allocates
    // nothing once as many have played at once before.
    static constexpr std::size_t kSpareVoices = 64;
    std::vector<decltype(voices_)::node_type> spare_;
    std::vector<VoiceId> ending_;  // scratch of Present and StopAll
    VoiceId nextVoice_ = 1;
    std::vector<AudioListener*> listeners_;  // enabled ones, in the order they were enabled
};

}  // namespace furrow
