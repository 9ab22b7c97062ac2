#include "garage/Garage.h"

#include "garage/CarSpecsUI.h"
#include "garage/ObjectRotator.h"
#include "garage/OnDragCameraRotater.h"
#include "garage/PinchAndZoom.h"
#include "garage/VehicleSelection.h"

namespace furrow {

void RegisterGarageTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCarSpecsUITypes();
    RegisterVehicleSelectionTypes();
    RegisterShowroomCameraTypes();
    RegisterObjectRotatorTypes();
    RegisterPinchAndZoomTypes();
}

}  // namespace furrow
