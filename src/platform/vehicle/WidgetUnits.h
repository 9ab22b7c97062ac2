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

// Which pointer holds a one-finger control: the first one down, until it lifts or its drag
// ends. A drag that begins sends the press its up; the control is still held then. Each call
// says whether it concerned this control's pointer.
struct PointerHold {
    int holder = -1;  // pointer id holding the control
    bool dragging = false;

    bool Held() const { return holder >= 0; }
    bool Holds(int pointer) const { return holder >= 0 && holder == pointer; }
    bool Down(int pointer) {
        if (Held()) return false;
        holder = pointer;
        return true;
    }
    bool Up(int pointer) {
        if (!Holds(pointer) || dragging) return false;
        Release();
        return true;
    }
    bool BeginDrag(int pointer) {
        if (Held() && holder != pointer) return false;
        holder = pointer;
        dragging = true;
        return true;
    }
    bool EndDrag(int pointer) {
        if (!Holds(pointer)) return false;
        Release();
        return true;
    }
    void Release() {
        holder = -1;
        dragging = false;
    }
};

}  // namespace furrow::vehicle
