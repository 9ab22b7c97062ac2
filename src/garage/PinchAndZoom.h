#pragma once

#include "garage/OnDragCameraRotater.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"
#include "platform/ui/Pointer.h"

namespace furrow {

class VehicleCamera;

// While a drag is held on its area, a two-finger pinch (or, without a touch screen, the mouse
// wheel) changes how far behind the vehicle the driving camera follows, or, where it names one,
// how far the garage's showroom camera stands from the tractor.
class PinchAndZoom : public Component, public IDragHandler {
public:
    FURROW_FIELDS(PinchAndZoom);
    PinchAndZoom() : Component(TickFrame) {}

    FURROW_FIELD(float, MouseZoomSpeed) = 15.0f;  // metres per unit of the wheel axis (0.1 a notch)
    FURROW_FIELD(float, TouchZoomSpeed) = 0.1f;   // metres per pixel of pinch
    FURROW_FIELD(float, ZoomMinBound) = 0.1f;     // metres
    FURROW_FIELD(float, ZoomMaxBound) = 179.9f;   // metres
    FURROW_FIELD(bool, isPressing) = false;
    // Set: the showroom camera, zoomed instead
    FURROW_FIELD(Ref<OnDragCameraRotater>, orbitCamera);

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

protected:
    void OnFrame() override;

private:
    void Zoom(float diff, float speed);
    VehicleCamera* Camera() const;
};

// Drags on its area turn the driving camera's orbit around the vehicle (where the camera's
// mode allows it); a drag made with two or more fingers down is a pinch and turns nothing.
class CameraOrbitDrag : public Component, public IDragHandler {
public:
    void OnDrag(const PointerEvent& event) override;
};

void RegisterPinchAndZoomTypes();

}  // namespace furrow
