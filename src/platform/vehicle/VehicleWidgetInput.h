#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/VehicleInputs.h"

namespace furrow {

class Joystick;
class SteeringWheel;
class TouchButton;
void RegisterVehicleTypes();

// Drives from the on-screen controls through the shared VehicleInputs record: the pedal and
// arrow buttons, the steering wheel and the joystick it is given (any may be empty; a hidden or
// disabled one counts as let go). Steering adds up from every control and the pedals take the
// larger value; the joystick's up is throttle and its down the brake.
//
// While a control is held it writes the whole record each frame, before the keyboard adds to
// it in late update; once all are let go it clears the record once and then leaves it to other
// writers (the bot, scripts). Nothing while the package settings switch the on-screen
// controls off.
class VehicleWidgetInput final : public VehicleBehaviour {
public:
    FURROW_FIELDS(VehicleWidgetInput);
    VehicleWidgetInput();

    FURROW_FIELD(Ref<TouchButton>, throttleButton);
    FURROW_FIELD(Ref<TouchButton>, brakeButton);
    FURROW_FIELD(Ref<TouchButton>, leftButton);
    FURROW_FIELD(Ref<TouchButton>, rightButton);
    FURROW_FIELD(Ref<TouchButton>, handbrakeButton);
    FURROW_FIELD(Ref<TouchButton>, boostButton);
    FURROW_FIELD(Ref<SteeringWheel>, steeringWheel);
    FURROW_FIELD(Ref<Joystick>, joystick);

    // What the controls give now, whether or not it is written.
    VehicleInputs Read() const;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    void LetGo();

    bool writing_ = false;  // the record holds what the controls wrote
};

}  // namespace furrow
