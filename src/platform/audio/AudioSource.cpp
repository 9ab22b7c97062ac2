/*
 * Turns calls on a component into operations on voices that live in the AudioSystem; the source
 * itself keeps only the id of its main voice. The id is looked up again on each use, since Present
 * can end a voice between calls, and an id that finds nothing counts as stopped. Enabling fetches
 * the system and disabling lets go of it, so no voice can start outside that span.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace furrow {

void AudioSource::OnEnabled() {
    system_ = GetWorld().GetSystem<AudioSystem>();
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisabled() {
    // Must run while system_ is still set. It also zeroes main_, so the next enabling begins
    // without a voice.
    if (system_) system_->StopAll(*this);
    system_ = nullptr;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on \"" + GetObject().Path() +
                     "\": cannot play while disabled or inactive");
        return;
    }
    if (!system_ || !clip) return;
    // A main voice that still exists, playing or paused, is reused under its id; a new one is made
    // only once that has ended.
    if (AudioSystem::Voice* v = system_->Find(main_)) {
        system_->Restart(*v, clip.ptr, 0.0f);
        return;
    }
    main_ = system_->StartVoice(*this, clip.ptr, false, 1.0f);
}

void AudioSource::Stop() {
    if (system_) system_->StopAll(*this);
}

void AudioSource::Pause() {
    if (system_) system_->SetPaused(*this, true);
}

void AudioSource::UnPause() {
    if (system_) system_->SetPaused(*this, false);
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
    PlayOneShot(std::shared_ptr<const AudioClip>(oneShot.ptr), volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on \"" + GetObject().Path() +
                     "\": cannot play while disabled or inactive");
        return;
    }
    if (!system_ || !oneShot) return;
    // A negative scale becomes 0: the voice still runs, silently, until its clip ends.
    system_->StartVoice(*this, std::move(oneShot), true, std::max(0.0f, volumeScale));
}

bool AudioSource::IsPlaying() const {
    const AudioSystem::Voice* v = system_ ? system_->Find(main_) : nullptr;
    return v && !v->paused;
}

bool AudioSource::IsPaused() const {
    const AudioSystem::Voice* v = system_ ? system_->Find(main_) : nullptr;
    return v && v->paused;
}

float AudioSource::PlaybackTime() const {
    const AudioSystem::Voice* v = system_ ? system_->Find(main_) : nullptr;
    return v ? static_cast<float>(v->time) : 0.0f;
}

void AudioSource::SetPlaybackTime(float seconds) {
    AudioSystem::Voice* v = system_ ? system_->Find(main_) : nullptr;
    if (!v) return;
    const bool paused = v->paused;
    // Restart clears the pause, hence the flag saved before and put back after. The voice's own
    // clip is used, as the clip field may have changed since Play.
    system_->Restart(*v, v->clip, std::clamp(seconds, 0.0f, v->clip->Length()));
    v->paused = paused;
}

int AudioSource::OneShotCount() const {
    if (!system_) return 0;
    int n = 0;
    for (const auto& [id, v] : system_->voices_)
        if (v.oneShot && v.owner == this) ++n;
    return n;
}

void AudioListener::OnEnabled() {
    system_ = GetWorld().GetSystem<AudioSystem>();
    if (system_) system_->listeners_.push_back(this);
}

void AudioListener::OnDisabled() {
    // The list holds plain pointers in enabling order; if this one was last, the listener enabled
    // before it hears again.
    if (system_) std::erase(system_->listeners_, this);
    system_ = nullptr;
}

}  // namespace furrow
