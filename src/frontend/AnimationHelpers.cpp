/*
 * Scene-callable helpers that play animator states by name, now or after a wait. Waiting is done
 * in sequences: the public call starts one and returns at once, and the sequence finishes the work
 * on a later frame. Because the scene may change meanwhile, references are looked up again after
 * each wait.
 */
#include "frontend/AnimationHelpers.h"

#include "platform/animation/Animator.h"
#include "platform/engine/Reflection.h"

namespace furrow {

void PlayAnimationFromController::PlayAnimation(std::string _animName) {
    if (Animator* a = _animator.Get()) a->Play(_animName);
}

void PlayAnimationFromController::PlayAnimationWithDelay(std::string _animName, float time) {
    if (!_animator) return;
    StartSequence(PlayAfter(std::move(_animName), time));
}

void PlayAnimationFromController::PlayAnimationWithDelay(std::string _animName) {
    PlayAnimationWithDelay(std::move(_animName), 0.5f);
}

void PlayAnimationFromController::PlayAnimationAfterPreviousAnimation(std::string _animName) {
    Animator* a = _animator.Get();
    if (!a) return;
    // The length on layer 0 is read once, at the call; a state change during the wait does not
    // alter the delay.
    StartSequence(PlayAfter(std::move(_animName), a->CurrentStateLength(0)));
}

// The name is taken by value because the sequence outlives the call that started it; a reference
// could dangle by the time it is used.
Sequence PlayAnimationFromController::PlayAfter(std::string _animName, float seconds) {
    co_await Wait(seconds);
    if (Animator* a = _animator.Get()) a->Play(_animName);
}

void PanelSwitchAnimator::ToggleObjectAnimation(std::string _anim, Object* _enable,
                                                Object* _disable) {
    StartSequence(Toggle(std::move(_anim), _enable, _disable));
}

// Asking for the state already recorded does nothing, so it does not restart. The record is
// updated even without an animator.
void PanelSwitchAnimator::ChangeAnimationState(const std::string& state) {
    if (state == _currentState) return;
    if (Animator* a = animator.Get()) a->Play(state);
    _currentState = state;
}

// The raw pointers given to ToggleObjectAnimation become Refs here, so each panel can be checked
// after the wait.
Sequence PanelSwitchAnimator::Toggle(std::string _anim, Ref<Object> _enable, Ref<Object> _disable) {
    ChangeAnimationState(_anim);
    const Animator* a = animator.Get();
    // Without an animator there is no length to wait for, and the panels still switch.
    co_await Wait(a ? a->CurrentStateLength(0) : 0.0f);
    if (Object* o = _enable.Get()) o->SetActive(true);
    if (Object* o = _disable.Get()) o->SetActive(false);
    // Plays again only if another call changed the state during the wait.
    ChangeAnimationState(_anim);
}

// PlayAnimationWithDelay is overloaded, so each cast names the signature whose address is meant.
void RegisterAnimationHelperTypes() {
    using P = PlayAnimationFromController;
    using S = PanelSwitchAnimator;
    // A file's call picks the delayed play by its values: a state name, or a name and seconds.
    RegisterType<P>("PlayAnimationFromController")
        .Op("PlayAnimation", &P::PlayAnimation)
        .Op("PlayAnimationWithDelay",
            static_cast<void (P::*)(std::string)>(&P::PlayAnimationWithDelay))
        .Op("PlayAnimationWithDelay",
            static_cast<void (P::*)(std::string, float)>(&P::PlayAnimationWithDelay))
        .Op("PlayAnimationAfterPreviousAnimation", &P::PlayAnimationAfterPreviousAnimation);
    RegisterType<S>("PanelSwitchAnimator").Op("ToggleObjectAnimation", &S::ToggleObjectAnimation);
}

}  // namespace furrow
