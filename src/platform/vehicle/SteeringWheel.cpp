/*
 * Keeps a wheel angle in degrees that drags set and OnFrame brings back to zero. A grab stores the
 * current angle in grabAngle_, and OnDrag adds the whole sideways movement since the press to it,
 * so events do not accumulate error.
 */
#include "platform/vehicle/SteeringWheel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/vehicle/WidgetUnits.h"

namespace furrow {

SteeringWheel::SteeringWheel() : VehicleBehaviour(TickFrame) {}

float SteeringWheel::Value() const {
    // Written as a negated test so that NaN also gives 0, along with zero and negative limits.
    if (!(maximumSteeringAngle > 0.0f)) return 0.0f;
    return std::clamp(angle_ / maximumSteeringAngle, -1.0f, 1.0f);
}

void SteeringWheel::OnPointerDown(const PointerEvent& event) {
    if (hold_.Down(event.pointerId)) grabAngle_ = angle_;
}

void SteeringWheel::OnPointerUp(const PointerEvent& event) {
    hold_.Up(event.pointerId);
}

void SteeringWheel::OnBeginDrag(const PointerEvent& event) {
    // Must be read before BeginDrag, which can take the hold; a drag that continues an existing
    // hold keeps its first grabAngle_.
    const bool wasFree = !hold_.Held();
    if (hold_.BeginDrag(event.pointerId) && wasFree) grabAngle_ = angle_;
}

void SteeringWheel::OnDrag(const PointerEvent& event) {
    const float moved =
        (event.position.x - event.pressPosition.x) * vehicle::UnitsPerPixel(GetObject());
    if (!hold_.Holds(event.pointerId) || !std::isfinite(moved)) return;
    // Measured from where the finger went down, so the wheel never lags behind it.
    const float limit = std::max(0.0f, maximumSteeringAngle);
    // Grabbed at 20 degrees and dragged 100 units right at 0.8, the wheel stands at 100.
    angle_ = std::clamp(grabAngle_ + moved * degreesPerPixel, -limit, limit);
    ShowAngle();
}

void SteeringWheel::OnEndDrag(const PointerEvent& event) {
    hold_.EndDrag(event.pointerId);
}

void SteeringWheel::OnFrame() {
    if (IsPressed() || angle_ == 0.0f) return;
    const float step =
        returnSpeed > 0.0f ? returnSpeed * GetTime().UnscaledDeltaTime() : std::abs(angle_);
    // Stopping at 0 prevents overshoot: 5 degrees with a step of 6.4 ends at 0, not -1.4.
    angle_ = angle_ > 0.0f ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step);
    ShowAngle();
}

void SteeringWheel::OnDisabled() {
    hold_.Release();
    angle_ = 0.0f;
    ShowAngle();
}

void SteeringWheel::ShowAngle() {
    Object* graphic = wheelGraphic ? wheelGraphic.Get() : &GetObject();
    // Interface rotations are counter-clockwise; turning right is clockwise.
    graphic->SetLocalRotation(glm::angleAxis(glm::radians(-angle_), glm::vec3(0, 0, 1)));
}

}  // namespace furrow
