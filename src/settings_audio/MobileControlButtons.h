#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/VehicleSettings.h"

namespace furrow {

class Joystick;
class SteeringWheel;
class TouchButton;
struct VehicleInputs;

// The level's on-screen driving controls in four schemes: arrow buttons, a steering wheel,
// tilting the device and a joystick. Every frame it shows what the active scheme uses and
// hides the rest, reads the buttons, the wheel, the stick and the tilt, and writes throttle,
// brake, steer, handbrake and boost into the vehicle package's shared input record. One button
// cycles the scheme during play and stores it under "Controls". The game numbers the schemes
// 0 arrows, 1 wheel, 2 tilt, 3 joystick; the package numbers them touch screen 0, gyro 1,
// steering wheel 2, joystick 3. Each layout shows only its own boost button. The joystick
// also drives: pushed up it opens the throttle, pulled down it brakes.
class MobileControlButtons : public VehicleBehaviour {
public:
    FURROW_FIELDS(MobileControlButtons);
    MobileControlButtons();

    FURROW_FIELD(Ref<TouchButton>, gasButton);
    // Instead of gasButton with useGradualThrottle
    FURROW_FIELD(Ref<TouchButton>, gradualGasButton);
    FURROW_FIELD(Ref<TouchButton>, brakeButton);  // moves with the scheme
    FURROW_FIELD(Ref<TouchButton>, leftButton);
    FURROW_FIELD(Ref<TouchButton>, rightButton);
    FURROW_FIELD(Ref<TouchButton>, handbrakeButton);
    FURROW_FIELD(Ref<TouchButton>, NOSButton);  // boost of the arrow, tilt and joystick layouts
    FURROW_FIELD(Ref<TouchButton>, NOSButtonSteeringWheel);  // boost of the steering-wheel layout
    FURROW_FIELD(bool, useGradualThrottle) = false;
    FURROW_FIELD(bool, lastUseGradualThrottle) = false;
    FURROW_FIELD(Ref<SteeringWheel>, steeringWheel);
    FURROW_FIELD(Ref<Joystick>, joystick);
    FURROW_FIELD(float, throttleInput) = 0.0f;
    FURROW_FIELD(float, brakeInput) = 0.0f;
    FURROW_FIELD(float, leftInput) = 0.0f;
    FURROW_FIELD(float, rightInput) = 0.0f;
    FURROW_FIELD(float, steeringWheelInput) = 0.0f;
    FURROW_FIELD(float, handbrakeInput) = 0.0f;
    FURROW_FIELD(float, boostInput) = 1.0f;
    FURROW_FIELD(float, gyroInput) = 0.0f;  // smoothed tilt steering
    FURROW_FIELD(float, joystickInput) = 0.0f;
    FURROW_FIELD(bool, canUseNos) = false;             // the active player vehicle can boost
    FURROW_FIELD(glm::vec3, orgBrakeButtonPos){0.0f};  // the brake's screen position at creation
    FURROW_FIELD(int, totalMobileControls) = 4;        // scheme numbers in the cycle
    FURROW_FIELD(bool, useTouchScreen) = true;         // schemes the cycle may choose
    FURROW_FIELD(bool, useSteeringWheel) = true;
    FURROW_FIELD(bool, useGyro) = true;
    FURROW_FIELD(bool, useJoyStick) = true;
    FURROW_FIELD(int, mobileControlIndex) = 0;  // where the cycle stands
    // Optional: where a mouse is the only pointer (one finger's worth) and another scheme is
    // on, a note offering the joystick, the one scheme that drives and steers at once, until
    // the player answers it (AcceptJoystickOffer or DismissJoystickOffer, remembered in the
    // store). The stored scheme changes only on the player's answer.
    FURROW_FIELD(Ref<Object>, joystickOffer);

    int MobileControlIndex() const { return mobileControlIndex; }

    // The in-play scheme button: the next allowed scheme, stored.
    void OnCycleControlButton();
    // Applies a scheme by its game number without storing it.
    void OnChangeControlButton(int scheme);
    void ChangeToTouchScreen() { ChangeTo(MobileController::TouchScreen); }
    void ChangeToSteeringWheel() { ChangeTo(MobileController::SteeringWheel); }
    void ChangeToGyro() { ChangeTo(MobileController::Gyro); }
    void ChangeToJoystick() { ChangeTo(MobileController::Joystick); }
    void AcceptJoystickOffer();
    void DismissJoystickOffer();

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    Subscription onVehicleChanged_;

    void ChangeTo(MobileController controller);
    void CheckMobileButtons();
    void EnableButtons();
    void DisableButtons();
    void MobileControlType();
    void SchemePass();
    void InputPass();
    void SetMobileInputs();
    void TiltOff();
    void RestoreBrake();
    float GetInput(const Ref<TouchButton>& button) const;
    void UpdateJoystickOffer();

    bool hasOrgBrake_ = false;
    glm::vec2 orgBrakeAnchored_{0.0f};  // restored by layout units, whatever the screen size
};

void RegisterMobileControlTypes();

}  // namespace furrow
