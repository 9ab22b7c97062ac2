/*
 * Keeps the table of voices and brings the backend in line with it at each Present. Sources add,
 * restart, pause or release entries between frames; Present then moves the clocks on, wraps or
 * ends them, and hands the survivors to Sync, which turns the source's fields into a VoiceState.
 * The clocks run on frame time and are not read back from the backend, so voices also end with one
 * that plays nothing. Ended voices leave their map nodes in spare_ for StartVoice to refill.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"

namespace furrow {
namespace {

// NaN would pass straight through std::clamp, so a value that is not finite takes the fallback;
// infinity does too, rather than hi.
float Clamped(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // backend_ is not null from here on, which lets the other methods call it unchecked.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioSystem::~AudioSystem() {
    for (const auto& [id, v] : voices_) backend_->ReleaseVoice(id);
}

AudioListener* AudioSystem::ActiveListener() const {
    return listeners_.empty() ? nullptr : listeners_.back();
}

AudioSystem::Voice* AudioSystem::Find(VoiceId id) {
    if (id == 0) return nullptr;
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

const AudioSystem::Voice* AudioSystem::Find(VoiceId id) const {
    return const_cast<AudioSystem*>(this)->Find(id);
}

VoiceId AudioSystem::StartVoice(AudioSource& owner, std::shared_ptr<const AudioClip> clip,
                                bool oneShot, float volumeScale) {
    const VoiceId id = nextVoice_++;
    // Skips 0 on wrap-around, because Find takes 0 to mean no voice.
    if (nextVoice_ == 0) nextVoice_ = 1;
    decltype(voices_)::iterator it;
    if (spare_.empty()) {
        it = voices_.try_emplace(id).first;
    } else {
        auto node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = id;
        // Wipes what the previous voice left, such as its pause flag and start count.
        node.mapped() = Voice{};
        it = voices_.insert(std::move(node)).position;
    }
    Voice& v = it->second;
    v.owner = &owner;
    v.clip = std::move(clip);
    v.oneShot = oneShot;
    v.volumeScale = volumeScale;
    return id;
}

void AudioSystem::Restart(Voice& v, std::shared_ptr<const AudioClip> clip, float offset) {
    v.clip = std::move(clip);
    v.time = offset;
    v.startOffset = offset;
    // The changed count tells a backend to start over even when clip and offset are the same as
    // before.
    ++v.start;
    v.paused = false;
    v.fresh = true;
}

void AudioSystem::Release(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // The id is compared so that a one-shot's end leaves the main voice alone.
    if (AudioSource* s = it->second.owner.Get(); s && s->main_ == id) s->main_ = 0;
    auto node = voices_.extract(it);
    // A spare node must not keep the clip alive.
    node.mapped().clip.reset();
    if (spare_.size() < kSpareVoices) spare_.push_back(std::move(node));
    backend_->ReleaseVoice(id);
}

void AudioSystem::StopAll(AudioSource& owner) {
    // Ids are gathered first because Release takes entries out of voices_, which would invalidate
    // a loop over it.
    ending_.clear();
    for (const auto& [id, v] : voices_)
        if (v.owner == &owner) ending_.push_back(id);
    for (VoiceId id : ending_) Release(id);
    owner.main_ = 0;
}

void AudioSystem::SetPaused(AudioSource& owner, bool paused) {
    for (auto& [id, v] : voices_)
        if (v.owner == &owner) v.paused = paused;
}

void AudioSystem::Present(World& world) {
    const float dt = world.GetTime().UnscaledDeltaTime();
    const AudioListener* listener = ActiveListener();
    const Object* ears = listener ? &listener->GetObject() : nullptr;
    backend_->SetListenerGain(listener ? 1.0f : 0.0f);

    std::vector<VoiceId>& ended = ending_;
    ended.clear();
    for (auto& [id, v] : voices_) {
        const AudioSource* s = v.owner.Get();
        // An owner gone quiet takes its voices along.
        if (!s || !s->IsActiveAndEnabled()) {
            ended.push_back(id);
            continue;
        }
        const float pitch = Clamped(s->pitch, 0.01f, 4.0f, 1.0f);
        // A voice started since the last Present stays at its offset for this one, as the frame's
        // time passed before it began.
        if (!v.paused && !v.fresh) v.time += static_cast<double>(dt) * pitch;
        v.fresh = false;
        const double length = v.clip->Length();
        if (v.time >= length) {
            if (v.oneShot || !s->loop || length <= 0.0) {
                ended.push_back(id);
                continue;
            }
            // Keeps the overshoot: with a length of 2 s, 1.75 s plus a 0.25 s frame at pitch 2
            // gives 2.25, which wraps to 0.25. The start count stays as it is, so the backend does
            // not restart.
            v.time = std::fmod(v.time, length);
        }
        Sync(id, v, *s, ears);
    }
    for (VoiceId id : ended) Release(id);
    backend_->EndFrame();
}

void AudioSystem::Sync(VoiceId id, const Voice& v, const AudioSource& s, const Object* listener) {
    VoiceState state;
    state.clip = v.clip;
    state.start = v.start;
    state.offset = v.startOffset;
    state.paused = v.paused;
    state.loop = !v.oneShot && s.loop;
    state.gain = s.mute ? 0.0f : Clamped(s.volume, 0.0f, 1.0f, 0.0f) * v.volumeScale;
    // A volume of 0.5 with a scale of 3 would give 1.5; the cap makes it 1.
    state.gain = std::min(state.gain, 1.0f);
    state.pitch = Clamped(s.pitch, 0.01f, 4.0f, 1.0f);
    const float blend = Clamped(s.spatialBlend, 0.0f, 1.0f, 0.0f);
    if (blend > 0.0f) {
        // A partly spatial sound sits that share of the way from the listener to the object.
        glm::vec3 offset = s.GetObject().Position();
        // Turned into the listener's own axes, so the backend need not know where the listener
        // stands. An object 10 m away at blend 0.25 ends up 2.5 m away.
        if (listener) offset = listener->InverseTransformDirection(offset - listener->Position());
        state.position = offset * blend;
    }
    state.minDistance = Clamped(s.minDistance, 0.01f, 1e6f, 1.0f);
    // Never below the minimum: 10 and 5 give 10 for both.
    state.maxDistance = std::max(state.minDistance, Clamped(s.maxDistance, 0.01f, 1e6f, 500.0f));
    backend_->SyncVoice(id, state);
}

}  // namespace furrow
