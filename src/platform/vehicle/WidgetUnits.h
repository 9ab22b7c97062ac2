#pragma once

// Internal to the on-screen controls of the vehicle package.
#include <cmath>

#include <glm/glm.hpp>

#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"

namespace furrow::vehicle {

// Interface units (what layouts are written in) per screen pixel at a widget, turned or not,
// so a control feels the same on every screen size. 1 without a RectTransform.
inline float UnitsPerPixel(const Object& widget) {
    const auto* rt = widget.GetComponent<RectTransform>();
    if (!rt) return 1.0f;
    const float d = glm::length(rt->ScreenToLocal({1.0f, 0.0f}) - rt->ScreenToLocal({0.0f, 0.0f}));
    return std::isfinite(d) && d > 0.0f ? d : 1.0f;
}

}  // namespace furrow::vehicle
