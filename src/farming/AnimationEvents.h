#pragma once

#include <random>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"

namespace furrow {

class Animator;

// Plays one of its animator's states named "0", "1"... at random each time it is enabled.
class FarmerAnimator : public Component {
public:
    FURROW_FIELDS(FarmerAnimator);
    FURROW_FIELD(Ref<Animator>, _animator);
    FURROW_FIELD(int, totalClips) = 0;  // states to pick from
    FURROW_FIELD(int, randNum) = 0;     // the last pick

protected:
    void OnEnabled() override;

private:
    std::minstd_rand random_{std::random_device{}()};
};

// What an animation clip's "OnAnimatonEvent" reaches. Only the dominant clip of a blend acts:
// events from clips weighing less than a half are ignored.
class IAnimationEventable {
public:
    virtual ~IAnimationEventable() = default;
    virtual void OnAnimatonEvent(AnimationEvent e) = 0;
};

// A scared animation with its sound.
class ScaredOfHorse : public Component, public IAnimationEventable {
public:
    FURROW_FIELDS(ScaredOfHorse);
    FURROW_FIELD(Ref<Animator>, scaredAnimator);

    void OnAnimatonEvent(AnimationEvent e) override;
};

// A sound alone (footsteps, a creak), from the object's own enabled audio source.
class SoundOnAnimEvent : public Component, public IAnimationEventable {
public:
    void OnAnimatonEvent(AnimationEvent e) override;
};

}  // namespace furrow
