/*
 * Zooms a camera while a drag is held, and orbits the driving camera by drags. The drag handlers
 * of PinchAndZoom just keep isPressing; OnFrame reads the wheel or the two touches and passes the
 * change to Zoom, which moves orbitCamera if one is set and otherwise the active player camera.
 * CameraOrbitDrag works on its own and ignores drags while several pointers are pressed.
 */
#include "garage/PinchAndZoom.h"

#include <algorithm>

#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSceneRegistry.h"

namespace furrow {

VehicleCamera* PinchAndZoom::Camera() const {
    return VehicleSceneRegistry::Of(GetWorld()).ActivePlayerCamera();
}

void PinchAndZoom::OnBeginDrag(const PointerEvent&) {
    isPressing = true;
}

void PinchAndZoom::OnDrag(const PointerEvent&) {
    isPressing = true;
}

void PinchAndZoom::OnEndDrag(const PointerEvent&) {
    isPressing = false;
}

void PinchAndZoom::Zoom(float diff, float speed) {
    // With the bounds the wrong way round both ends become ZoomMinBound, since clamp needs low <=
    // high.
    const float high = std::max(ZoomMinBound, ZoomMaxBound);
    if (OnDragCameraRotater* orbit = orbitCamera.Get()) {
        orbit->SetDistanceFromTarget(
            std::clamp(orbit->_distanceFromTarget + diff * speed, ZoomMinBound, high));
        return;
    }
    VehicleCamera* camera = Camera();
    if (!camera) return;
    camera->tpsFarDistance = std::clamp(camera->tpsFarDistance + diff * speed, ZoomMinBound,
                                        std::max(ZoomMinBound, ZoomMaxBound));
}

void PinchAndZoom::OnFrame() {
    if (!isPressing) return;
    const Input* input = GetWorld().GetSystem<Input>();
    if (!input) return;
    if (!input->TouchSupported()) {
        Zoom(input->GetAxis("Mouse ScrollWheel"), MouseZoomSpeed);
    } else if (input->TouchCount() == 2) {
        const Touch& a = input->GetTouch(0);
        const Touch& b = input->GetTouch(1);
        // A touch less its last movement is where it was before: fingers going from 200 to 250
        // pixels apart pass -50, which at 0.1 per pixel brings the camera 5 closer.
        const float before =
            glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        const float now = glm::length(a.position - b.position);
        Zoom(before - now, TouchZoomSpeed);
    }
    // Also runs when nothing was zoomed or orbitCamera took the zoom, so the driving camera is
    // held within the bounds during a press.
    if (VehicleCamera* camera = Camera())
        camera->tpsFarDistance =
            std::clamp(camera->tpsFarDistance, ZoomMinBound, std::max(ZoomMinBound, ZoomMaxBound));
}

void CameraOrbitDrag::OnDrag(const PointerEvent& event) {
    const UiSystem* ui = GetWorld().GetSystem<UiSystem>();
    if (ui && ui->PressedPointerCount() > 1) return;
    if (VehicleCamera* camera = VehicleSceneRegistry::Of(GetWorld()).ActivePlayerCamera())
        camera->Orbit(event.delta);
}

void RegisterPinchAndZoomTypes() {
    using P = PinchAndZoom;
    RegisterType<P>("PinchAndZoom");
    RegisterType<CameraOrbitDrag>("CameraOrbitDrag");
}

}  // namespace furrow
