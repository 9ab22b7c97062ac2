/*
 * Plays one clip by keeping its own clock and writing the sampled tracks through a PoseBinding.
 * Enabling puts the component in the AnimationSystem's list and starts playback; Advance then
 * moves the clock, applies the pose and last sends the events passed on the way. Sampling relies
 * on Bind having run for the current clip, because channels_ is indexed by track.
 */
#include "platform/animation/ClipAnimation.h"

#include <algorithm>

#include "platform/animation/AnimationSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace furrow {

void ClipAnimation::OnEnabled() {
    system_ = GetWorld().GetSystem<AnimationSystem>();
    if (system_) system_->clips_.Add(this);
    Play();
}

void ClipAnimation::OnDisabled() {
    if (system_) system_->clips_.Remove(this);
    system_ = nullptr;
    playing_ = false;
}

void ClipAnimation::Bind() {
    bound_ = clip.ptr;
    binding_.Clear();
    channels_.clear();
    if (!bound_) return;
    for (const AnimationTrack& track : bound_->tracks) {
        const int ch = binding_.ChannelFor(GetObject(), track.path, track.property);
        channels_.push_back(ch);
        if (!binding_.Channels()[static_cast<std::size_t>(ch)].target &&
            reported_.insert("path:" + track.path).second)
            Log::Warning("ClipAnimation on \"" + GetObject().Path() + "\": the clip animates \"" +
                         track.path + "\", which is not below it");
    }
}

void ClipAnimation::Play() {
    if (clip.ptr != bound_ || !bound_) Bind();
    elapsed_ = 0.0;
    started_ = false;
    playing_ = IsActiveAndEnabled() && bound_;
}

void ClipAnimation::Stop() {
    playing_ = false;
}

bool ClipAnimation::IsPlaying() const {
    return playing_ && bound_ && (bound_->loop || elapsed_ < bound_->length);
}

float ClipAnimation::PlaybackTime() const {
    return bound_ ? bound_->ClipTime(elapsed_) : 0.0f;
}

void ClipAnimation::Advance(float dt) {
    // A clip swapped while enabled is noticed here: Play rebinds and restarts from 0, so channels_
    // matches the new tracks.
    if (clip.ptr != bound_) Play();
    if (!playing_ || !bound_) return;
    const double from = elapsed_;
    elapsed_ += static_cast<double>(dt) * std::max(0.0f, speed);
    binding_.Blank(values_);
    const float t = bound_->ClipTime(elapsed_);
    for (std::size_t k = 0; k < bound_->tracks.size(); ++k)
        PoseBinding::Sample(bound_->tracks[k], t, values_[static_cast<std::size_t>(channels_[k])]);
    binding_.Apply(values_);

    events_.clear();
    bound_->ForEachEventPassed(from, elapsed_, !started_,
                               [&](const AnimationEventKey& e) { events_.push_back(e); });
    started_ = true;
    // Cleared before the events go out, so a handler that calls Play leaves the clip playing.
    if (!bound_->loop && elapsed_ >= bound_->length) playing_ = false;
    // A handler may destroy or disable this component, so both are checked before each event, self
    // first.
    const Ref<ClipAnimation> self(this);
    for (const AnimationEventKey& e : events_) {
        if (!self || !IsActiveAndEnabled()) return;
        DispatchAnimationEvent(GetObject(), e, 1.0f, reported_, "ClipAnimation");
    }
}

}  // namespace furrow
