/*
 * Enters the vehicle package's enums, records and components in the type registry under text
 * names, and with Op the few methods to be reached by name. VehicleCamera declares the function a
 * friend, so the code here may use that class's private members.
 */
#include "platform/vehicle/Vehicle.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Physics.h"

namespace furrow {

void RegisterVehicleTypes() {
    RegisterEnum<WheelDrive>(
        {{"Front", WheelDrive::Front}, {"Rear", WheelDrive::Rear}, {"All", WheelDrive::All}});
    RegisterEnum<VehicleCameraMode>(
        {{"ThirdPerson", VehicleCameraMode::ThirdPerson}, {"Top", VehicleCameraMode::Top}});
    RegisterEnum<MobileController>({{"TouchScreen", MobileController::TouchScreen},
                                    {"Gyro", MobileController::Gyro},
                                    {"SteeringWheel", MobileController::SteeringWheel},
                                    {"Joystick", MobileController::Joystick}});

    RegisterType<VehicleInputs>("VehicleInputs");
    RegisterType<VehicleSettings>("VehicleSettings");

    using VC = VehicleController;
    // Op takes a member function pointer, so changing one of these signatures also changes what is
    // registered under its name.
    RegisterType<VC>("VehicleController")
        .Op("StartEngine", &VC::StartEngine)
        .Op("KillEngine", &VC::KillEngine)
        .Op("SetCanControl", &VC::SetCanControl);

    RegisterType<GripZone>("GripZone");

    using Cam = VehicleCamera;
    RegisterType<Cam>("VehicleCamera").Op("ResetOrbit", &Cam::ResetOrbit);

    // The three widgets share VehicleBehaviour as their C++ base, but it is not entered as a type
    // here and no Inherits names it.
    RegisterType<TouchButton>("TouchButton");
    RegisterType<SteeringWheel>("SteeringWheel");
    RegisterType<Joystick>("Joystick");
    RegisterType<VehicleKeyboardInput>("VehicleKeyboardInput");
    using VWI = VehicleWidgetInput;
    RegisterType<VWI>("VehicleWidgetInput");
    RegisterType<VehicleAutoDrive>("VehicleAutoDrive");
}

}  // namespace furrow
