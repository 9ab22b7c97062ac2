#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/ui/UiPainter.h"

namespace furrow {

// An animated highlight that sweeps across a button to draw the eye to it: a band of colour at
// Position() while IsShining(), drawn over the button's own graphics. Disabling the component
// hides the shine; enabling it starts again.
class ButtonShine : public Component, public IUiDrawHandler {
public:
    FURROW_FIELDS(ButtonShine);
    ButtonShine() : Component(TickFrame) {}

    FURROW_FIELD(float, duration) = 1.0f;  // seconds one sweep takes, > 0
    FURROW_FIELD(float, delay) = 2.0f;     // seconds between the end of a sweep and the next, >= 0
    FURROW_FIELD(bool, loop) = true;       // sweep again after the delay; otherwise stop after one
    FURROW_FIELD(bool, playOnEnable) = true;  // start sweeping each time it is enabled
    // Keep shining on screens that stop time (win, pause)
    FURROW_FIELD(bool, ignoreTimeScale) = true;
    // RGBA 0..1 of the band's brightest line
    FURROW_FIELD(glm::vec4, color){1.0f, 1.0f, 1.0f, 0.6f};
    FURROW_FIELD(float, width) = 0.25f;  // share of the button the band covers, 0..1
    FURROW_FIELD(float, angle) = 20.0f;  // degrees the band leans from upright

    // Scene-callable: start a sweep from the left edge now; stop and hide the shine.
    void Play();
    void Stop();

    bool IsPlaying() const { return playing_; }
    // In a sweep (not waiting out the delay between two).
    bool IsShining() const { return playing_ && !waiting_; }
    // Where the band is across the button: 0 left edge, 1 right edge; 0 when not shining.
    float Position() const { return IsShining() ? position_ : 0.0f; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    void OnDrawUi(UiPainter& painter) override;

private:
    bool playing_ = false;
    bool waiting_ = false;
    float position_ = 0.0f;
    float waited_ = 0.0f;  // seconds into the delay
};

}  // namespace furrow
