/*
 * Starts animator states and sounds, either when an object is enabled or when a clip event
 * arrives; missing animators and audio sources are skipped.
 */
#include "farming/AnimationEvents.h"

#include <string>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"

namespace furrow {

void FarmerAnimator::OnEnabled() {
    // The distribution includes both ends, so three clips give 0, 1 or 2; without clips its range
    // would be invalid, hence the fixed 0.
    randNum = totalClips > 0 ? std::uniform_int_distribution<int>(0, totalClips - 1)(random_) : 0;
    if (Animator* animator = _animator.Get()) animator->Play(std::to_string(randNum));
}

void ScaredOfHorse::OnAnimatonEvent(AnimationEvent e) {
    if (e.weight < 0.5f) return;
    if (Animator* animator = scaredAnimator.Get()) animator->Play("Scared");
    if (auto* sound = GetObject().GetComponent<AudioSource>()) sound->Play();
}

void SoundOnAnimEvent::OnAnimatonEvent(AnimationEvent e) {
    if (e.weight < 0.5f) return;
    if (auto* sound = GetObject().GetComponent<AudioSource>(); sound && sound->Enabled())
        sound->Play();
}

}  // namespace furrow
