#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Ref.h"

namespace furrow {

class Component;

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};
// The eased progress for a linear progress t in 0..1 (0 → 0, 1 → 1; Back and Elastic overshoot).
float EaseValue(Ease ease, float t);

enum class LoopType : std::uint8_t { Restart, Yoyo };

struct TweenSettings {
    Ease ease = Ease::OutQuad;
    float delay = 0.0f;         // seconds before it starts moving
    bool unscaledTime = false;  // runs on real time, also while the time scale is 0
    int loops = 1;              // times it runs; -1 forever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;  // once, after the last loop; not when killed
};

struct TweenState;

// Refers to a running tween; empty or finished handles do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    // Running or waiting out its delay.
    bool IsActive() const;
    // Stops it where it is; with complete, it jumps to its end value and calls onComplete.
    void Kill(bool complete = false);

private:
    friend class Tween;
    explicit TweenHandle(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}
    std::weak_ptr<TweenState> state_;
};

// Animates a float over time by calling a setter each frame (at the animation point of the
// frame). A tween belongs to a component: it ends, without completing, when that component is
// disabled or destroyed. Needs an AnimationSystem in the world; without one it does nothing and
// writes one log line.
class Tween {
public:
    // From `from` to `to` over duration seconds.
    static TweenHandle Float(Component& owner, float from, float to, float duration,
                             std::function<void(float)> setter, TweenSettings settings = {});
    // From the getter's value at the moment it starts moving (after the delay) to `to`.
    static TweenHandle To(Component& owner, std::function<float()> getter,
                          std::function<void(float)> setter, float to, float duration,
                          TweenSettings settings = {});
    // Kills every tween of the owner; returns how many.
    static int KillAll(const Component& owner, bool complete = false);

private:
    static TweenHandle Start(Component& owner, std::shared_ptr<TweenState> state);
};

// A running tween, owned by the animation system.
struct TweenState {
    Ref<Component> owner;
    float from = 0.0f;
    float to = 1.0f;
    float duration = 0.0f;  // seconds per loop
    std::function<float()> getter;
    std::function<void(float)> setter;
    TweenSettings settings;
    double elapsed = 0.0;  // seconds since it started moving
    float delayLeft = 0.0f;
    bool started = false;
    bool done = false;

    // Advances by dt seconds; returns true when it has just finished all its loops.
    bool Advance(float dt);
    // Where it ends after its last loop.
    float EndValue() const;
};

}  // namespace furrow
