#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Pointer.h"
#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/WidgetUnits.h"

namespace furrow {

class Object;
void RegisterVehicleTypes();

// An on-screen stick: the knob follows the finger from where it went down, as far as the
// radius, and letting go puts it back at the centre. One pointer holds it at a time.
class Joystick final : public VehicleBehaviour, public IPointerHandler, public IDragHandler {
public:
    FURROW_FIELDS(Joystick);
    // Drag for a full deflection, in interface units (screen pixels without a RectTransform);
    // the knob goes no further.
    FURROW_FIELD(float, radius) = 100.0f;
    // Moved to show the deflection: a child, placed by its RectTransform
    FURROW_FIELD(Ref<Object>, knob);

    // -1..1 each, right and up positive; the length is at most 1.
    glm::vec2 Value() const { return offset_ / SafeRadius(); }
    float Horizontal() const { return Value().x; }
    float Vertical() const { return Value().y; }
    bool IsPressed() const { return hold_.Held(); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    bool UseDragThreshold() const override { return false; }

protected:
    void OnDisabled() override;

private:
    float SafeRadius() const { return radius > 1e-3f ? radius : 1e-3f; }
    void Centre();
    void ShowKnob();

    glm::vec2 offset_{0.0f};  // interface units from the centre
    vehicle::PointerHold hold_;
};

}  // namespace furrow
