#pragma once

#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/VehicleInputs.h"

namespace furrow {

// Drives from the keyboard through the shared VehicleInputs record: the "Vertical" axis
// (Up/W, Down/S) gives throttle and brake, "Horizontal" (Left/A, Right/D) steers, Space is the
// handbrake and Left Shift the boost. It adds to what the on-screen controls wrote this frame
// (the larger pedal, the summed steering) and clears only what it wrote itself. Nothing
// without an Input system in the world.
class VehicleKeyboardInput final : public VehicleBehaviour {
public:
    VehicleKeyboardInput();

protected:
    void OnLateFrame() override;
    void OnDisabled() override;

private:
    VehicleInputs written_;  // what it left in the record last frame
};

}  // namespace furrow
