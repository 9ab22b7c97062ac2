/*
 * Turns the on-screen controls into one VehicleInputs value each frame and stores it in the shared
 * record while something is held. Read does the combining without side effects; OnFrame decides
 * between writing and letting go, and writing_ remembers whether the record still needs clearing.
 */
#include "platform/vehicle/VehicleWidgetInput.h"

#include <algorithm>

#include "platform/vehicle/Joystick.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/TouchButton.h"
#include "platform/vehicle/VehicleSettings.h"

namespace furrow {
namespace {

template <class Widget>
const Widget* Live(const Ref<Widget>& ref) {
    const Widget* w = ref.Get();
    return w && w->IsActiveAndEnabled() ? w : nullptr;
}

float Pressed(const Ref<TouchButton>& button) {
    const TouchButton* b = Live(button);
    return b ? b->Value() : 0.0f;
}

}  // namespace

VehicleWidgetInput::VehicleWidgetInput() : VehicleBehaviour(TickFrame) {}

VehicleInputs VehicleWidgetInput::Read() const {
    VehicleInputs in;
    in.throttle = Pressed(throttleButton);
    in.brake = Pressed(brakeButton);
    in.handbrake = Pressed(handbrakeButton);
    in.boost = Pressed(boostButton);
    // Left and right held equally cancel out. The sum is clamped once, at the end: button 1, wheel
    // 0.5 and stick -0.7 give 0.8, where clamping after the wheel would give 0.3.
    float steer = Pressed(rightButton) - Pressed(leftButton);
    if (const SteeringWheel* wheel = Live(steeringWheel)) steer += wheel->Value();
    if (const Joystick* stick = Live(joystick)) {
        const glm::vec2 v = stick->Value();
        steer += v.x;
        // One stick axis feeds both pedals: y of -0.6 leaves the throttle alone and raises the
        // brake to at least 0.6.
        in.throttle = std::max(in.throttle, std::max(0.0f, v.y));
        in.brake = std::max(in.brake, std::max(0.0f, -v.y));
    }
    in.steer = std::clamp(steer, -1.0f, 1.0f);
    return in;
}

void VehicleWidgetInput::OnFrame() {
    // Switching the controls off while one is held yields an empty value, so the record is
    // released like on a lifted finger.
    const VehicleInputs in = Settings().mobileControllerEnabled ? Read() : VehicleInputs{};
    if (in == VehicleInputs{}) {
        LetGo();
        return;
    }
    InputManager().Inputs() = in;
    writing_ = true;
}

void VehicleWidgetInput::OnDisabled() {
    LetGo();
}

// Clears once what the controls held, so a released pedal does not stay down.
void VehicleWidgetInput::LetGo() {
    // Without the flag, idle controls would wipe the values of other writers every frame.
    if (writing_) InputManager().Inputs() = VehicleInputs{};
    writing_ = false;
}

}  // namespace furrow
