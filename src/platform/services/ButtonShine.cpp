/*
 * Animates a highlight that alternates between a sweep and a hidden delay. Play and Stop reset the
 * shared state, OnFrame spends the frame's time on sweep and delay in turn, and OnDrawUi paints
 * the band at the resulting position.
 */
#include "platform/services/ButtonShine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/Graphic.h"

namespace furrow {

void ButtonShine::Play() {
    playing_ = true;
    waiting_ = false;
    position_ = 0.0f;
    waited_ = 0.0f;
}

void ButtonShine::Stop() {
    playing_ = false;
    waiting_ = false;
    position_ = 0.0f;
    waited_ = 0.0f;
}

void ButtonShine::OnEnabled() {
    if (playOnEnable) Play();
}

void ButtonShine::OnDisabled() {
    Stop();
}

void ButtonShine::OnFrame() {
    if (!playing_) return;
    const Time& time = GetTime();
    float dt = ignoreTimeScale ? time.UnscaledDeltaTime() : time.DeltaTime();
    // The floor keeps the division by span valid when duration is zero or negative.
    const float span = std::max(duration, 1e-3f);
    const float cycle = span + std::max(delay, 0.0f);
    // A long stall skips whole cycles rather than walking through them.
    if (loop && dt > cycle) dt = std::fmod(dt, cycle) + cycle;
    // A frame may finish a sweep and run into the delay (and the next sweep) with its rest.
    while (dt > 0.0f && playing_) {
        if (waiting_) {
            const float left = std::max(delay, 0.0f) - waited_;
            if (dt < left) {
                waited_ += dt;
                return;
            }
            dt -= left;
            waiting_ = false;
            waited_ = 0.0f;
            position_ = 0.0f;
            continue;
        }
        const float left = (1.0f - position_) * span;
        if (dt < left) {
            position_ += dt / span;
            return;
        }
        dt -= left;
        position_ = 1.0f;
        if (!loop) {
            Stop();
            return;
        }
        waiting_ = true;
        waited_ = 0.0f;
    }
}

void ButtonShine::OnDrawUi(UiPainter& painter) {
    if (!IsShining()) return;
    // The image is optional; without one the shine gets square corners.
    const auto* image = GetObject().GetComponent<UiImage>();
    painter.FillShine(painter.Rect(), image ? image->cornerRadius : 0.0f, Position(), width, angle,
                      color);
}

}  // namespace furrow
