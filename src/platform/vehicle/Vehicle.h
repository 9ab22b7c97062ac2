#pragma once

// The vehicle package: controller, camera, scene registry, settings, the shared input record
// and the on-screen button, steering wheel and joystick with their reader.
#include "platform/vehicle/Joystick.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/TouchButton.h"
#include "platform/vehicle/VehicleAutoDrive.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"
#include "platform/vehicle/VehicleKeyboardInput.h"
#include "platform/vehicle/VehicleSceneRegistry.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleWidgetInput.h"

namespace furrow {

// Registers the package's components, records and enums with the type registry, once per
// process.
void RegisterVehicleTypes();

}  // namespace furrow
