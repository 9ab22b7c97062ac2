#include "platform/vehicle/Joystick.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/WidgetUnits.h"

namespace furrow {

void Joystick::OnPointerDown(const PointerEvent& event) {
    if (holder_ < 0) holder_ = event.pointerId;
}

void Joystick::OnPointerUp(const PointerEvent& event) {
    // A drag that begins sends the press its up; the stick is still held then.
    if (event.pointerId == holder_ && !dragging_) Centre();
}

void Joystick::OnBeginDrag(const PointerEvent& event) {
    if (holder_ >= 0 && holder_ != event.pointerId) return;
    holder_ = event.pointerId;
    dragging_ = true;
}

void Joystick::OnDrag(const PointerEvent& event) {
    if (event.pointerId != holder_) return;
    const glm::vec2 moved =
        (event.position - event.pressPosition) * vehicle::UnitsPerPixel(GetObject());
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y)) return;
    // From where the finger went down, so coming back from beyond the rim moves the knob at once.
    offset_ = moved;
    const float r = SafeRadius();
    const float length = glm::length(offset_);
    if (length > r) offset_ *= r / length;
    ShowKnob();
}

void Joystick::OnEndDrag(const PointerEvent& event) {
    if (event.pointerId == holder_) Centre();
}

void Joystick::OnDisabled() {
    Centre();
}

void Joystick::Centre() {
    holder_ = -1;
    dragging_ = false;
    offset_ = glm::vec2(0.0f);
    ShowKnob();
}

void Joystick::ShowKnob() {
    Object* k = knob.Get();
    if (!k) return;
    if (auto* rt = k->GetComponent<RectTransform>())
        rt->anchoredPosition = offset_;
    else
        k->SetLocalPosition(glm::vec3(offset_, k->LocalPosition().z));
}

}  // namespace furrow
