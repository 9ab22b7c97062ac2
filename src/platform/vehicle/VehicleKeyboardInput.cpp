#include "platform/vehicle/VehicleKeyboardInput.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/input/Input.h"

namespace furrow {

VehicleKeyboardInput::VehicleKeyboardInput() : VehicleBehaviour(TickLate) {}

void VehicleKeyboardInput::OnLateFrame() {
    const Input* input = GetWorld().GetSystem<Input>();
    if (!input) return;
    VehicleInputs& record = InputManager().Inputs();
    // Unchanged since our last write means no one else wrote this frame: start from nothing.
    const VehicleInputs base = record == written_ ? VehicleInputs{} : record;
    const float vertical = input->GetAxis("Vertical");
    VehicleInputs keys;
    keys.throttle = std::max(0.0f, vertical);
    keys.brake = std::max(0.0f, -vertical);
    keys.steer = input->GetAxis("Horizontal");
    keys.handbrake = input->GetKey(Key::Space) ? 1.0f : 0.0f;
    keys.boost = input->GetKey(Key::LeftShift) ? 1.0f : 0.0f;
    if (keys == VehicleInputs{}) {
        // Keys up: take back only what we left there, if no one wrote over it.
        if (record == written_) record = VehicleInputs{};
        written_ = VehicleInputs{};
        return;
    }
    VehicleInputs out = base;
    out.throttle = std::max(base.throttle, keys.throttle);
    out.brake = std::max(base.brake, keys.brake);
    out.steer = std::clamp(base.steer + keys.steer, -1.0f, 1.0f);
    out.handbrake = std::max(base.handbrake, keys.handbrake);
    out.boost = std::max(base.boost, keys.boost);
    record = out;
    written_ = out;
}

void VehicleKeyboardInput::OnDisabled() {
    VehicleInputs& record = InputManager().Inputs();
    if (record == written_) record = VehicleInputs{};
    written_ = VehicleInputs{};
}

}  // namespace furrow
