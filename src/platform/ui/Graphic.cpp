/*
 * Translates the settings of images and texts into painter calls. The painter supplies the rect,
 * so layout stays out of here, and nothing is changed by drawing.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

namespace furrow {

void UiImage::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void UiImage::Draw(UiPainter& painter) const {
    UiPainter::Shape shape;
    shape.rect = painter.Rect();
    shape.cornerRadius = cornerRadius;
    switch (fillMethod) {
        case FillMethod::None:
            shape.fill = UiPainter::Fill::Whole;
            break;
        case FillMethod::Horizontal:
            shape.fill = UiPainter::Fill::Horizontal;
            break;
        case FillMethod::Vertical:
            shape.fill = UiPainter::Fill::Vertical;
            break;
        case FillMethod::Radial360:
            shape.fill = UiPainter::Fill::Radial360;
            break;
    }
    shape.origin = fillOrigin;
    shape.clockwise = fillClockwise;
    // Goes through the clamping getter because RegisterUiTypes, a friend, can reach the field
    // without the setter.
    shape.amount = FillAmount();
    // The product is per channel: a tint alpha of 0.5 halves the alpha of the colour, which itself
    // stays as set.
    painter.FillShape(shape, color * StateTint(), sprite.ptr, uvRect);
}

void Text::Draw(UiPainter& painter) const {
    TextStyle style;
    style.fontSize = fontSize;
    style.fontStyle = fontStyle;
    style.alignment = alignment;
    style.wrap = wrap;
    style.lineSpacing = lineSpacing;
    painter.DrawText(painter.Rect(), text, style, color * StateTint());
}

}  // namespace furrow
