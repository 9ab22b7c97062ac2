#include "platform/vehicle/VehicleInputs.h"

namespace furrow {

VehicleInputs& VehicleInputs::Shared() {
    static VehicleInputs inputs;
    return inputs;
}

VehicleInputManager& VehicleInputManager::Instance() {
    static VehicleInputManager manager;
    return manager;
}

void VehicleInputManager::Reset() {
    gyroUsed = false;
    Inputs() = VehicleInputs{};
}

}  // namespace furrow
