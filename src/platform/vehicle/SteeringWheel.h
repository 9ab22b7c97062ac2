#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Pointer.h"
#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/WidgetUnits.h"

namespace furrow {

class Object;
void RegisterVehicleTypes();

// An on-screen steering wheel: dragging sideways from where the finger went down turns it
// (right is positive), and once let go it springs back to the centre. Its graphic is turned to
// show the angle. One pointer holds it at a time.
class SteeringWheel final : public VehicleBehaviour, public IPointerHandler, public IDragHandler {
public:
    FURROW_FIELDS(SteeringWheel);
    SteeringWheel();

    FURROW_FIELD(float, maximumSteeringAngle) = 200.0f;  // degrees the wheel turns to either side
    // Wheel turn per interface unit (screen pixel without a RectTransform) of sideways drag.
    FURROW_FIELD(float, degreesPerPixel) = 0.8f;
    FURROW_FIELD(float, returnSpeed) = 400.0f;  // degrees per second back to the centre; 0: at once
    FURROW_FIELD(Ref<Object>, wheelGraphic);    // turned about its z axis; null: the own object

    // -1 (full left) .. 1 (full right).
    float Value() const;
    float Angle() const { return angle_; }  // degrees, right positive
    bool IsPressed() const { return hold_.Held(); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    bool UseDragThreshold() const override { return false; }

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    void ShowAngle();

    float angle_ = 0.0f;
    float grabAngle_ = 0.0f;  // the angle when the finger went down
    vehicle::PointerHold hold_;
};

}  // namespace furrow
