/*
 * Drives the object's own position, rotation or scale with a linear 0 to 1 tween whose progress
 * Apply shapes into a punch or an eased change. The first Restart records the transform as the
 * base, and later ones return to it before starting, so every value is computed from the base
 * rather than from the last frame.
 */
#include "platform/animation/TweenAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/animation/AnimationClip.h"
#include "platform/engine/Object.h"

namespace furrow {

void TweenAnimation::OnEnabled() {
    if (playOnEnable) Restart();
}

void TweenAnimation::OnDisabled() {
    // Only a tween still running or waiting is rolled back; a finished move keeps its result.
    if (!tween_.IsActive()) return;
    tween_.Kill();
    Rewind();
}

void TweenAnimation::Play() {
    if (!tween_.IsActive()) Restart();
}

void TweenAnimation::Restart() {
    // The old tween must end before the new one starts, or both would write the transform.
    tween_.Kill();
    if (hasBase_) {
        Rewind();
    } else {
        const Object& o = GetObject();
        basePosition_ = o.LocalPosition();
        baseRotation_ = o.LocalRotation();
        baseScale_ = o.LocalScale();
        hasBase_ = true;
    }
    TweenSettings settings;
    settings.ease = Ease::Linear;  // eased in Apply, where punches take their own curve
    settings.delay = delay;
    settings.unscaledTime = unscaledTime;
    settings.loops = loops;
    settings.loopType = loopType;
    settings.onComplete = [this] { onComplete.Invoke(); };
    tween_ = Tween::Float(
        *this, 0.0f, 1.0f, duration, [this](float t) { Apply(t); }, std::move(settings));
}

void TweenAnimation::Stop() {
    // The base is kept, so the next Restart still returns to it and not to the pose held here.
    tween_.Kill();
}

void TweenAnimation::Rewind() {
    Object& o = GetObject();
    o.SetLocalPosition(basePosition_);
    o.SetLocalRotation(baseRotation_);
    o.SetLocalScale(baseScale_);
}

void TweenAnimation::Apply(float t) {
    // A punch swings out and back `vibrato` times, shrinking to nothing at the end.
    const float swings = static_cast<float>(std::max(1, vibrato));
    // With 10 swings, t = 0.05 gives 0.95 * sin(pi / 2) = 0.95, the first peak. Elasticity then
    // scales only the negative half-swings, and 0 removes them.
    float punch = (1.0f - t) * std::sin(std::numbers::pi_v<float> * swings * t);
    if (punch < 0.0f) punch *= std::clamp(elasticity, 0.0f, 1.0f);
    const float eased = EaseValue(ease, t);
    Object& o = GetObject();
    switch (type) {
        case TweenAnimationType::PunchScale:
            o.SetLocalScale(baseScale_ + amount * punch);
            break;
        case TweenAnimationType::PunchPosition:
            o.SetLocalPosition(basePosition_ + amount * punch);
            break;
        case TweenAnimationType::PunchRotation:
            // Multiplying on the right of the base turns the object about its own axes.
            o.SetLocalRotation(baseRotation_ * EulerDegreesToQuat(amount * punch));
            break;
        case TweenAnimationType::MoveBy:
            o.SetLocalPosition(basePosition_ + amount * eased);
            break;
        case TweenAnimationType::RotateBy:
            o.SetLocalRotation(baseRotation_ * EulerDegreesToQuat(amount * eased));
            break;
        case TweenAnimationType::ScaleTo:
            o.SetLocalScale(glm::mix(baseScale_, amount, eased));
            break;
    }
}

}  // namespace furrow
