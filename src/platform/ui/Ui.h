#pragma once

// The interface package: canvases, rect layout, graphics, controls and pointer routing.
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

// Registers the package's component types and enums with the type registry, once per process
// (the app's start-up does; a second call is refused).
void RegisterUiTypes();

}  // namespace furrow
