/*
 * Holds a set of pointer ids and a value that OnFrame moves towards 1 while the set is non-empty
 * and towards 0 otherwise.
 */
#include "platform/vehicle/TouchButton.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace furrow {

TouchButton::TouchButton() : VehicleBehaviour(TickFrame) {}

void TouchButton::OnPointerDown(const PointerEvent& event) {
    // An id is stored once, so a repeated press still needs one release.
    if (std::find(pointers_.begin(), pointers_.end(), event.pointerId) == pointers_.end())
        pointers_.push_back(event.pointerId);
    // Without a rate the value jumps here, ahead of the next OnFrame.
    if (!(sensitivity > 0.0f)) value_ = 1.0f;
}

void TouchButton::OnPointerUp(const PointerEvent& event) {
    std::erase(pointers_, event.pointerId);
    if (pointers_.empty() && !(gravity > 0.0f)) value_ = 0.0f;
}

void TouchButton::OnFrame() {
    const float dt = GetTime().UnscaledDeltaTime();
    if (IsPressed())
        value_ = sensitivity > 0.0f ? std::min(1.0f, value_ + sensitivity * dt) : 1.0f;
    else
        value_ = gravity > 0.0f ? std::max(0.0f, value_ - gravity * dt) : 0.0f;
}

void TouchButton::OnDisabled() {
    pointers_.clear();
    value_ = 0.0f;
}

}  // namespace furrow
