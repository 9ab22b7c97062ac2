/*
 * Moves a world's animation on by one frame: enabled animators first, then clip animations, then
 * tweens, each with scaled or real time as its own setting asks. Each list is walked by index and
 * tidied after its walk, so callbacks can add or drop entries while it runs.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/animation/Tween.h"

namespace furrow {

AnimationSystem::AnimationSystem() = default;
AnimationSystem::~AnimationSystem() = default;

// Slots emptied during a walk stay null until Compact, so the list's size could count too many.
std::size_t AnimationSystem::AnimatorCount() const {
    return static_cast<std::size_t>(std::count_if(animators_.items.begin(), animators_.items.end(),
                                                  [](const Animator* a) { return a != nullptr; }));
}

std::size_t AnimationSystem::TweenCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->done; }));
}

void AnimationSystem::Animate(World& world) {
    const Time& time = world.GetTime();
    auto delta = [&](AnimatorUpdateMode mode) {
        return mode == AnimatorUpdateMode::UnscaledTime ? time.UnscaledDeltaTime()
                                                        : time.DeltaTime();
    };
    // Index walks over the count at the start: whatever is enabled meanwhile waits a frame,
    // whatever is disabled meanwhile leaves an empty slot.
    for (std::size_t i = 0, n = animators_.items.size(); i < n; ++i)
        if (Animator* a = animators_.items[i]) a->Advance(delta(a->updateMode));
    animators_.Compact();
    for (std::size_t i = 0, n = clips_.items.size(); i < n; ++i)
        if (ClipAnimation* c = clips_.items[i]) c->Advance(delta(c->updateMode));
    clips_.Compact();

    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        const std::shared_ptr<TweenState> t = tweens_[i];  // the vector may grow in a callback
        if (t->done) continue;
        const Component* owner = t->owner.Get();
        // A tween whose owner is gone or disabled ends here without onComplete, and does not
        // resume when the owner is enabled again.
        if (!owner || !owner->IsActiveAndEnabled()) {
            t->done = true;
            continue;
        }
        const float dt = t->settings.unscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
        if (t->Advance(dt) && t->settings.onComplete) t->settings.onComplete();
    }
    // Finished tweens leave after the walk, because erasing inside it would shift the indices
    // still to be visited.
    std::erase_if(tweens_, [](const auto& t) { return t->done; });
}

}  // namespace furrow
