/*
 * Runs float tweens. Float and To pack their arguments into a shared TweenState, and Start puts it
 * in the AnimationSystem's list, which keeps it alive while the caller gets only a weak handle.
 * TweenState::Advance uses up the delay, turns the elapsed time into a loop number and a progress,
 * eases that and calls the setter. The done flag marks the end for everyone: Advance and Kill set
 * it before calling out and ignore a tween that has it.
 */
#include "platform/animation/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/animation/AnimationSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace furrow {
namespace {

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet at 1. At t = 2/2.75 the second gives 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

TweenHandle Tween::Start(Component& owner, std::shared_ptr<TweenState> state) {
    auto* system = owner.GetWorld().GetSystem<AnimationSystem>();
    if (!system) {
        Log::Warning("Tween on \"" + owner.GetObject().Path() +
                     "\": the world has no AnimationSystem; nothing moves");
        return {};
    }
    // A refused start returns an empty handle, on which IsActive is false and Kill does nothing.
    if (!owner.IsActiveAndEnabled()) {
        Log::Warning("Tween on \"" + owner.GetObject().Path() +
                     "\": its component is disabled or inactive; nothing moves");
        return {};
    }
    state->owner = &owner;
    state->delayLeft = std::max(0.0f, state->settings.delay);
    system->tweens_.push_back(state);
    return TweenHandle(state);
}

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    // c3 is c1 + 1 so that the Back curves still hit their ends: InBack at t = 1 is c3 - c1 = 1.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * pi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1.0f) / 2.0f;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) +
                          2.0f) /
                             2.0f;
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutElastic:
            // The formula misses 1 slightly at the end (about 1.0005 at t = 1), so both ends are
            // returned exactly.
            if (t <= 0.0f || t >= 1.0f) return t;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * pi / 3.0f)) +
                   1.0f;
    }
    return t;
}

bool TweenHandle::IsActive() const {
    auto s = state_.lock();
    return s && !s->done;
}

void TweenHandle::Kill(bool complete) {
    auto s = state_.lock();
    if (!s || s->done) return;
    // Set before the callbacks, so a setter or onComplete that kills this tween again returns at
    // the check above and completion runs once.
    s->done = true;
    if (!complete) return;
    if (s->setter) s->setter(s->EndValue());
    if (s->settings.onComplete) s->settings.onComplete();
}

TweenHandle Tween::Float(Component& owner, float from, float to, float duration,
                         std::function<void(float)> setter, TweenSettings settings) {
    auto s = std::make_shared<TweenState>();
    s->from = from;
    s->to = to;
    // A negative, infinite or NaN duration becomes 0, which makes the first Advance after the
    // delay jump to the end value.
    s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    s->setter = std::move(setter);
    s->settings = std::move(settings);
    return Start(owner, std::move(s));
}

TweenHandle Tween::To(Component& owner, std::function<float()> getter,
                      std::function<void(float)> setter, float to, float duration,
                      TweenSettings settings) {
    auto s = std::make_shared<TweenState>();
    s->getter = std::move(getter);
    s->to = to;
    s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    s->setter = std::move(setter);
    s->settings = std::move(settings);
    return Start(owner, std::move(s));
}

int Tween::KillAll(const Component& owner, bool complete) {
    auto* system = owner.GetWorld().GetSystem<AnimationSystem>();
    if (!system) return 0;
    // Handles onto a snapshot: onComplete may start or kill tweens.
    std::vector<TweenHandle> mine;
    // Tweens already done stay out of the count. One that an earlier onComplete ends during the
    // loop below is still counted, and its Kill does nothing.
    for (const auto& t : system->tweens_)
        if (!t->done && t->owner == &owner) mine.push_back(TweenHandle(t));
    for (auto& h : mine) h.Kill(complete);
    return static_cast<int>(mine.size());
}

float TweenState::EndValue() const {
    const int loops = settings.loops;
    // An even number of yoyo loops finishes back at the start: 2 loops run from, to, from. Endless
    // tweens (negative loops) fall through to the far end.
    if (settings.loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) return from;
    return to;
}

bool TweenState::Advance(float dt) {
    if (done) return false;
    if (delayLeft > 0.0f) {
        delayLeft -= dt;
        if (delayLeft > 0.0f) return false;
        dt = -delayLeft;  // the rest of this frame's time counts
        delayLeft = 0.0f;
    }
    if (!started) {
        started = true;
        // Read once, after the delay, so the tween begins at the value current at that moment.
        if (getter) from = getter();
    }
    elapsed += dt;
    const int loops = settings.loops;
    const double cycles = duration > 0.0f ? elapsed / duration : 0.0;
    // 0 loops count as 1 and negative ones never run out, but a zero duration ends even an endless
    // tween. onComplete is left to the caller, told by the true result.
    if (duration <= 0.0f || (loops >= 0 && cycles >= std::max(1, loops))) {
        done = true;
        if (setter) setter(EndValue());
        return true;
    }
    const double cycle = std::floor(cycles);
    float t = static_cast<float>(cycles - cycle);
    // Odd loops run backwards in Yoyo. With duration 2 and elapsed 2.5, cycles is 1.25, so t is
    // 0.25 in loop 1 and becomes 0.75; a linear tween from 0 to 10 then sets 7.5.
    if (settings.loopType == LoopType::Yoyo && static_cast<long long>(cycle) % 2 == 1) t = 1.0f - t;
    if (setter) setter(from + (to - from) * EaseValue(settings.ease, t));
    return false;
}

}  // namespace furrow
