/*
 * Enters the interface's enums and component types in the type registry, each under a text name.
 * One function does all of it: enums go in as pairs of name and value, then the types, some of
 * which chain on a base with Inherits and a method with Op. The names are written out by hand, so
 * renaming a C++ identifier leaves the registered text as it was, and a new enumerator has no name
 * here until its pair is added.
 */
#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Ui.h"

namespace furrow {

// Graphic and Selectable are entered before the types that name them in Inherits; a new entry
// placed the same way never refers to a base still to come.
void RegisterUiTypes() {
    RegisterEnum<Canvas::ScaleMode>(
        {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
    // Nothing ties the text to the enumerator beside it, so a swapped pair would still compile.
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
    // One set of sides covers both axes; these pairs alone do not keep a Vertical fill from being
    // combined with Left.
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

    RegisterType<Canvas>("Canvas");
    RegisterType<CanvasGroup>("CanvasGroup");
    RegisterType<RectTransform>("RectTransform");

    RegisterType<Graphic>("Graphic");
    RegisterType<UiImage>("UiImage").Inherits<Graphic>().Op("SetFillAmount",
                                                            &UiImage::SetFillAmount);
    RegisterType<Text>("Text").Inherits<Graphic>().Op("SetText", &Text::SetText);

    RegisterType<Selectable>("Selectable");
    RegisterType<Button>("Button").Inherits<Selectable>().Op("Press", &Button::Press);
    RegisterType<Slider>("Slider").Inherits<Selectable>().Op("SetValue", &Slider::SetValue);
    // Unlike Button and Slider, this names no base, and of the scroll position only the horizontal
    // setter gets an Op.
    RegisterType<ScrollView>("ScrollView")
        .Op("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition);
    RegisterType<NavigationScope>("NavigationScope");
}

}  // namespace furrow
