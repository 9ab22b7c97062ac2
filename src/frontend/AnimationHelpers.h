#pragma once

#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Animator;

// Plays a named state of its animator at once, after a delay, or after the state now playing
// has run its length; scenes bind these to clicks and animation events. Nothing without an
// animator. Delays are scaled time, so they stand still at time scale 0.
class PlayAnimationFromController : public Component {
public:
    FURROW_FIELDS(PlayAnimationFromController);
    FURROW_FIELD(Ref<Animator>, _animator);

    void PlayAnimation(std::string _animName);
    void PlayAnimationWithDelay(std::string _animName, float time);  // seconds
    void PlayAnimationWithDelay(std::string _animName);              // after 0.5 s
    void PlayAnimationAfterPreviousAnimation(std::string _animName);

private:
    Sequence PlayAfter(std::string _animName, float seconds);
};

// Plays a state, waits for the animator's current state to run its length, then shows one
// panel and hides another.
class PanelSwitchAnimator : public Component {
public:
    FURROW_FIELDS(PanelSwitchAnimator);
    FURROW_FIELD(Ref<Animator>, animator);
    FURROW_FIELD(std::string, _currentState);  // the state requested last

    void ToggleObjectAnimation(std::string _anim, Object* _enable, Object* _disable);

private:
    void ChangeAnimationState(const std::string& state);
    Sequence Toggle(std::string _anim, Ref<Object> _enable, Ref<Object> _disable);
};

void RegisterAnimationHelperTypes();

}  // namespace furrow
