#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiPainter.h"

namespace furrow {

// Something an interface element shows. Disabling the component hides it (and it no longer
// takes touches); a raycast target takes the touches that land in its rect, also where it is
// fully transparent.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};  // RGBA 0..1
    bool raycastTarget = true;

    // The tint a button or slider lays over the colour for its state (pressed, disabled).
    glm::vec4 StateTint() const { return stateTint_; }
    void SetStateTint(glm::vec4 tint) { stateTint_ = tint; }

    // Draws the graphic; called by the interface while it builds a frame.
    virtual void Draw(UiPainter& painter) const = 0;

private:
    glm::vec4 stateTint_{1.0f};
};

// A coloured or textured rectangle, optionally with round corners and partly filled: a bar
// that fills from one edge, or a clock face that fills around its centre.
class UiImage : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    using FillOrigin = UiPainter::Edge;

    Asset<Texture> sprite;                     // null: plain colour
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // part of the texture: u, v, width, height
    float cornerRadius = 0.0f;                 // canvas units; half the size: a circle
    FillMethod fillMethod = FillMethod::None;  // None: always whole
    FillOrigin fillOrigin = FillOrigin::Left;  // edge a bar fills from; where a clock starts
    bool fillClockwise = true;                 // Radial360

    // Share shown, 0..1 (clamped); only with a fill method.
    float FillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }
    void SetFillAmount(float amount);

    void Draw(UiPainter& painter) const override;

private:
    friend void RegisterUiTypes();
    float fillAmount_ = 1.0f;
};

// A text in DejaVu Sans (or Sans Bold), laid out in the element's rect.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;        // UTF-8; '\n' breaks a line
    float fontSize = 40.0f;  // canvas units (reference pixels)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines at the rect's width
    float lineSpacing = 1.0f;  // multiple of the font size

    // Scene-callable: replaces the text.
    void SetText(std::string value) { text = std::move(value); }

    void Draw(UiPainter& painter) const override;
};

}  // namespace furrow
