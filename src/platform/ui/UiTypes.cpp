#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Ui.h"

namespace furrow {

void RegisterUiTypes() {
    RegisterEnum<Canvas::ScaleMode>(
        {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
    RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                              {"UpperCenter", TextAnchor::UpperCenter},
                              {"UpperRight", TextAnchor::UpperRight},
                              {"MiddleLeft", TextAnchor::MiddleLeft},
                              {"MiddleCenter", TextAnchor::MiddleCenter},
                              {"MiddleRight", TextAnchor::MiddleRight},
                              {"LowerLeft", TextAnchor::LowerLeft},
                              {"LowerCenter", TextAnchor::LowerCenter},
                              {"LowerRight", TextAnchor::LowerRight}});
    RegisterEnum<FontStyle>({{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
    RegisterEnum<UiImage::FillMethod>({{"None", UiImage::FillMethod::None},
                                       {"Horizontal", UiImage::FillMethod::Horizontal},
                                       {"Vertical", UiImage::FillMethod::Vertical},
                                       {"Radial360", UiImage::FillMethod::Radial360}});
    RegisterEnum<UiImage::FillOrigin>({{"Left", UiImage::FillOrigin::Left},
                                       {"Right", UiImage::FillOrigin::Right},
                                       {"Bottom", UiImage::FillOrigin::Bottom},
                                       {"Top", UiImage::FillOrigin::Top}});
    RegisterEnum<Slider::Direction>({{"LeftToRight", Slider::Direction::LeftToRight},
                                     {"RightToLeft", Slider::Direction::RightToLeft},
                                     {"BottomToTop", Slider::Direction::BottomToTop},
                                     {"TopToBottom", Slider::Direction::TopToBottom}});
    RegisterEnum<ScrollView::MovementType>(
        {{"Unrestricted", ScrollView::MovementType::Unrestricted},
         {"Elastic", ScrollView::MovementType::Elastic},
         {"Clamped", ScrollView::MovementType::Clamped}});

    RegisterType<Canvas>("Canvas")
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
    RegisterType<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    RegisterType<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);

    RegisterType<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    RegisterType<UiImage>("UiImage")
        .Inherits<Graphic>()
        .Field("sprite", &UiImage::sprite)
        .Field("uvRect", &UiImage::uvRect)
        .Field("cornerRadius", &UiImage::cornerRadius)
        .Field("fillMethod", &UiImage::fillMethod)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillClockwise", &UiImage::fillClockwise)
        .Field("fillAmount", &UiImage::fillAmount_)
        .Op("SetFillAmount", &UiImage::SetFillAmount);
    RegisterType<Text>("Text")
        .Inherits<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Op("SetText", &Text::SetText);

    RegisterType<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
    RegisterType<Button>("Button")
        .Inherits<Selectable>()
        .Field("onClick", &Button::onClick)
        .Op("Press", &Button::Press);
    RegisterType<Slider>("Slider")
        .Inherits<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("keyStep", &Slider::keyStep)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
    RegisterType<ScrollView>("ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("horizontal", &ScrollView::horizontal)
        .Field("vertical", &ScrollView::vertical)
        .Field("movementType", &ScrollView::movementType)
        .Field("elasticity", &ScrollView::elasticity)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate)
        .Field("wheelStep", &ScrollView::wheelStep)
        .Field("onValueChanged", &ScrollView::onValueChanged)
        .Op("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition);
    RegisterType<NavigationScope>("NavigationScope")
        .Field("firstSelected", &NavigationScope::firstSelected);
}

}  // namespace furrow
