/*
 * Turns a finger's drag into a stick deflection kept in offset_, which Value() reads and
 * ShowKnob() draws. hold_ decides whose events count: a drag from a pointer it does not hold is
 * dropped, and letting go or being disabled goes through Centre().
 */
#include "platform/vehicle/Joystick.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/WidgetUnits.h"

namespace furrow {

void Joystick::OnPointerDown(const PointerEvent& event) {
    hold_.Down(event.pointerId);
}

void Joystick::OnPointerUp(const PointerEvent& event) {
    if (hold_.Up(event.pointerId)) Centre();
}

void Joystick::OnBeginDrag(const PointerEvent& event) {
    hold_.BeginDrag(event.pointerId);
}

void Joystick::OnDrag(const PointerEvent& event) {
    if (!hold_.Holds(event.pointerId)) return;
    const glm::vec2 moved =
        (event.position - event.pressPosition) * vehicle::UnitsPerPixel(GetObject());
    // Checked before offset_ is written, so a NaN or infinity never reaches Value() or the knob.
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y)) return;
    // From where the finger went down, so coming back from beyond the rim moves the knob at once.
    offset_ = moved;
    const float r = SafeRadius();
    const float length = glm::length(offset_);
    // Shortens but keeps the direction: with radius 100, a drag of (300, 400) has length 500 and
    // becomes (60, 80).
    if (length > r) offset_ *= r / length;
    ShowKnob();
}

void Joystick::OnEndDrag(const PointerEvent& event) {
    if (hold_.EndDrag(event.pointerId)) Centre();
}

void Joystick::OnDisabled() {
    Centre();
}

void Joystick::Centre() {
    hold_.Release();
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
