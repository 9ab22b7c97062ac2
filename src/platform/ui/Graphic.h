#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiPainter.h"

namespace furrow {

// Something an interface element shows. Disabling the component hides it (and it no longer
// takes touches); a raycast target takes the touches that land in its rect, also where it is
// fully transparent.
class Graphic : public Component {
public:
    FURROW_FIELDS(Graphic);
    FURROW_FIELD(glm::vec4, color){1.0f};  // RGBA 0..1
    FURROW_FIELD(bool, raycastTarget) = true;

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
    FURROW_FIELDS(UiImage);
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    using FillOrigin = UiPainter::Edge;

    FURROW_FIELD(Asset<Texture>, sprite);  // null: plain colour
    // Part of the texture: u, v, width, height
    FURROW_FIELD(glm::vec4, uvRect){0.0f, 0.0f, 1.0f, 1.0f};
    FURROW_FIELD(float, cornerRadius) = 0.0f;  // canvas units; half the size: a circle
    FURROW_FIELD(FillMethod, fillMethod) = FillMethod::None;  // None: always whole
    // Edge a bar fills from; where a clock starts
    FURROW_FIELD(FillOrigin, fillOrigin) = FillOrigin::Left;
    FURROW_FIELD(bool, fillClockwise) = true;  // Radial360

    // Share shown, 0..1 (clamped); only with a fill method.
    float FillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }
    void SetFillAmount(float amount);

    void Draw(UiPainter& painter) const override;

private:
    friend void RegisterUiTypes();
    FURROW_FIELD_AS(float, fillAmount_, "fillAmount") = 1.0f;
};

// A text in DejaVu Sans (or Sans Bold), laid out in the element's rect.
class Text : public Graphic {
public:
    FURROW_FIELDS(Text);
    Text() { raycastTarget = false; }

    FURROW_FIELD(std::string, text);        // UTF-8; '\n' breaks a line
    FURROW_FIELD(float, fontSize) = 40.0f;  // canvas units (reference pixels)
    FURROW_FIELD(FontStyle, fontStyle) = FontStyle::Normal;
    FURROW_FIELD(TextAnchor, alignment) = TextAnchor::UpperLeft;
    FURROW_FIELD(bool, wrap) = true;          // break lines at the rect's width
    FURROW_FIELD(float, lineSpacing) = 1.0f;  // multiple of the font size

    // Scene-callable: replaces the text.
    void SetText(std::string value) { text = std::move(value); }

    void Draw(UiPainter& painter) const override;
};

}  // namespace furrow
