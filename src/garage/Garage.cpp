/*
 * Joins the registration of the garage's types into one call; a new garage type needs a place in
 * one of these functions.
 */
#include "garage/Garage.h"

#include "garage/CarSpecsUI.h"
#include "garage/ObjectRotator.h"
#include "garage/OnDragCameraRotater.h"
#include "garage/PinchAndZoom.h"
#include "garage/VehicleSelection.h"

namespace furrow {

void RegisterGarageTypes() {
    RegisterCarSpecsUITypes();
    RegisterVehicleSelectionTypes();
    RegisterShowroomCameraTypes();
    RegisterObjectRotatorTypes();
    RegisterPinchAndZoomTypes();
}

}  // namespace furrow
