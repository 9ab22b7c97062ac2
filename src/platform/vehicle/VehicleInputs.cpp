/*
 * Both lookups end at the manager kept in the world's state, so callers of one world share one
 * record.
 */
#include "platform/vehicle/VehicleInputs.h"

#include "platform/engine/World.h"

namespace furrow {

VehicleInputs& VehicleInputs::Of(World& world) {
    return VehicleInputManager::Of(world).Inputs();
}

VehicleInputManager& VehicleInputManager::Of(World& world) {
    return world.State<VehicleInputManager>();
}

void VehicleInputManager::Reset() {
    // Values are assigned in place, so references handed out earlier stay valid.
    gyroUsed = false;
    inputs_ = VehicleInputs{};
}

}  // namespace furrow
