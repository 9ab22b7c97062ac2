#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/UiPainter.h"

namespace furrow {

// An animated highlight that sweeps across a button to draw the eye to it: a band of colour at
// Position() while IsShining(), drawn over the button's own graphics. Disabling the component
// hides the shine; enabling it starts again.
class ButtonShine : public Component, public IUiDrawHandler {
public:
    ButtonShine() : Component(TickFrame) {}

    float duration = 1.0f;        // seconds one sweep takes, > 0
    float delay = 2.0f;           // seconds between the end of a sweep and the next, >= 0
    bool loop = true;             // sweep again after the delay; otherwise stop after one
    bool playOnEnable = true;     // start sweeping each time it is enabled
    bool ignoreTimeScale = true;  // keep shining on screens that stop time (win, pause)
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.6f};  // RGBA 0..1 of the band's brightest line
    float width = 0.25f;                      // share of the button the band covers, 0..1
    float angle = 20.0f;                      // degrees the band leans from upright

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
