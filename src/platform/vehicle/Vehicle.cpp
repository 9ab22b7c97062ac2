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

    RegisterType<VehicleInputs>("VehicleInputs")
        .Field("throttle", &VehicleInputs::throttle)
        .Field("brake", &VehicleInputs::brake)
        .Field("steer", &VehicleInputs::steer)
        .Field("handbrake", &VehicleInputs::handbrake)
        .Field("boost", &VehicleInputs::boost);
    RegisterType<VehicleSettings>("VehicleSettings")
        .Field("mobileControllerEnabled", &VehicleSettings::mobileControllerEnabled)
        .Field("mobileController", &VehicleSettings::mobileController)
        .Field("gyroSensitivity", &VehicleSettings::gyroSensitivity);

    using VC = VehicleController;
    RegisterType<VC>("VehicleController")
        .Field("canControl", &VC::canControl)
        .Field("isPlayerVehicle", &VC::isPlayerVehicle)
        .Field("runEngineAtStart", &VC::runEngineAtStart)
        .Field("driverInputs", &VC::driverInputs)
        .Field("maxEngineTorque", &VC::maxEngineTorque)
        .Field("maxEngineTorqueAtRPM", &VC::maxEngineTorqueAtRPM)
        .Field("minEngineRPM", &VC::minEngineRPM)
        .Field("maxEngineRPM", &VC::maxEngineRPM)
        .Field("engineStartTime", &VC::engineStartTime)
        .Field("gearRatios", &VC::gearRatios)
        .Field("reverseGearRatio", &VC::reverseGearRatio)
        .Field("finalDriveRatio", &VC::finalDriveRatio)
        .Field("gearShiftUpRPM", &VC::gearShiftUpRPM)
        .Field("gearShiftDownRPM", &VC::gearShiftDownRPM)
        .Field("gearShiftTime", &VC::gearShiftTime)
        .Field("wheelDrive", &VC::wheelDrive)
        .Field("maxSpeed", &VC::maxSpeed)
        .Field("maxReverseSpeed", &VC::maxReverseSpeed)
        .Field("brakeTorque", &VC::brakeTorque)
        .Field("handbrakeTorque", &VC::handbrakeTorque)
        .Field("handbrakeGrip", &VC::handbrakeGrip)
        .Field("coastDeceleration", &VC::coastDeceleration)
        .Field("steerAngle", &VC::steerAngle)
        .Field("highSpeedSteerAngle", &VC::highSpeedSteerAngle)
        .Field("highSpeedSteerAngleAtSpeed", &VC::highSpeedSteerAngleAtSpeed)
        .Field("steerSpeed", &VC::steerSpeed)
        .Field("useBoost", &VC::useBoost)
        .Field("boostTorqueMultiplier", &VC::boostTorqueMultiplier)
        .Field("boostSpeedMultiplier", &VC::boostSpeedMultiplier)
        .Field("frontLeftWheel", &VC::frontLeftWheel)
        .Field("frontRightWheel", &VC::frontRightWheel)
        .Field("rearLeftWheel", &VC::rearLeftWheel)
        .Field("rearRightWheel", &VC::rearRightWheel)
        .Field("wheelbase", &VC::wheelbase)
        .Field("trackWidth", &VC::trackWidth)
        .Field("wheelHeight", &VC::wheelHeight)
        .Field("wheelRadius", &VC::wheelRadius)
        .Field("rearWheelRadius", &VC::rearWheelRadius)
        .Field("suspensionRestLength", &VC::suspensionRestLength)
        .Field("suspensionTravel", &VC::suspensionTravel)
        .Field("suspensionStiffness", &VC::suspensionStiffness)
        .Field("suspensionCompression", &VC::suspensionCompression)
        .Field("suspensionDamping", &VC::suspensionDamping)
        .Field("frictionSlip", &VC::frictionSlip)
        .Field("rollInfluence", &VC::rollInfluence)
        .Field("spinGripShare", &VC::spinGripShare)
        .Field("spinUpTime", &VC::spinUpTime)
        .Field("spinRecoverTime", &VC::spinRecoverTime)
        .Field("engineSound", &VC::engineSound)
        .Field("engineSoundSource", &VC::engineSoundSource)
        .Field("engineIdleVolume", &VC::engineIdleVolume)
        .Field("engineMinVolume", &VC::engineMinVolume)
        .Field("engineMaxVolume", &VC::engineMaxVolume)
        .Field("engineMinPitch", &VC::engineMinPitch)
        .Field("engineMaxPitch", &VC::engineMaxPitch)
        .Field("tpsDistance", &VC::tpsDistance)
        .Field("tpsHeight", &VC::tpsHeight)
        .Op("StartEngine", &VC::StartEngine)
        .Op("KillEngine", &VC::KillEngine)
        .Op("SetCanControl", &VC::SetCanControl);

    RegisterType<GripZone>("GripZone").Field("grip", &GripZone::grip);

    using Cam = VehicleCamera;
    RegisterType<Cam>("VehicleCamera")
        .Field("target", &Cam::target)
        .Field("cameraMode", &Cam::cameraMode)
        .Field("tpsDistance", &Cam::tpsDistance)
        .Field("tpsHeight", &Cam::tpsHeight)
        .Field("tpsFarDistance", &Cam::tpsFarDistance)
        .Field("tpsOffset", &Cam::tpsOffset)
        .Field("tpsLookHeight", &Cam::tpsLookHeight)
        .Field("tpsLookAhead", &Cam::tpsLookAhead)
        .Field("tpsLockY", &Cam::tpsLockY)
        .Field("tpsHeadingOffset", &Cam::tpsHeadingOffset)
        .Field("tpsYawDamping", &Cam::tpsYawDamping)
        .Field("useOrbitInTPSCameraMode", &Cam::useOrbitInTPSCameraMode)
        .Field("useOrbitInTopCameraMode", &Cam::useOrbitInTopCameraMode)
        .Field("useOrbitReset", &Cam::useOrbitReset)
        .Field("orbitResetDelay", &Cam::orbitResetDelay)
        .Field("orbitResetSpeed", &Cam::orbitResetSpeed)
        .Field("orbitSensitivity", &Cam::orbitSensitivity)
        .Field("minOrbitPitch", &Cam::minOrbitPitch)
        .Field("maxOrbitPitch", &Cam::maxOrbitPitch)
        .Field("topHeight", &Cam::topHeight)
        .Field("topDistance", &Cam::topDistance)
        .Field("lookBackAtWin", &Cam::lookBackAtWin)
        .Field("winOrbitSpeed", &Cam::winOrbitSpeed)
        .Op("ResetOrbit", &Cam::ResetOrbit);

    RegisterType<TouchButton>("TouchButton")
        .Field("sensitivity", &TouchButton::sensitivity)
        .Field("gravity", &TouchButton::gravity);
    RegisterType<SteeringWheel>("SteeringWheel")
        .Field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .Field("degreesPerPixel", &SteeringWheel::degreesPerPixel)
        .Field("returnSpeed", &SteeringWheel::returnSpeed)
        .Field("wheelGraphic", &SteeringWheel::wheelGraphic);
    RegisterType<Joystick>("Joystick")
        .Field("radius", &Joystick::radius)
        .Field("knob", &Joystick::knob);
    RegisterType<VehicleKeyboardInput>("VehicleKeyboardInput");
    using VWI = VehicleWidgetInput;
    RegisterType<VWI>("VehicleWidgetInput")
        .Field("throttleButton", &VWI::throttleButton)
        .Field("brakeButton", &VWI::brakeButton)
        .Field("leftButton", &VWI::leftButton)
        .Field("rightButton", &VWI::rightButton)
        .Field("handbrakeButton", &VWI::handbrakeButton)
        .Field("boostButton", &VWI::boostButton)
        .Field("steeringWheel", &VWI::steeringWheel)
        .Field("joystick", &VWI::joystick);
    RegisterType<VehicleAutoDrive>("VehicleAutoDrive")
        .Field("throttle", &VehicleAutoDrive::throttle)
        .Field("steer", &VehicleAutoDrive::steer)
        .Field("startDelay", &VehicleAutoDrive::startDelay)
        .Field("driveTime", &VehicleAutoDrive::driveTime)
        .Field("brakeTime", &VehicleAutoDrive::brakeTime);
}

}  // namespace furrow
