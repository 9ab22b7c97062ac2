/*
 * Looks up the package's shared objects through the component's world on each call and caches
 * nothing, so components in the same world ask for them with the same key.
 */
#include "platform/vehicle/VehicleBehaviour.h"

#include "platform/vehicle/VehicleInputs.h"
#include "platform/vehicle/VehicleSceneRegistry.h"
#include "platform/vehicle/VehicleSettings.h"

namespace furrow {

VehicleSettings& VehicleBehaviour::Settings() const {
    return VehicleSettings::Of(GetWorld());
}

VehicleInputManager& VehicleBehaviour::InputManager() const {
    return VehicleInputManager::Of(GetWorld());
}

VehicleSceneRegistry& VehicleBehaviour::SceneRegistry() const {
    return VehicleSceneRegistry::Of(GetWorld());
}

}  // namespace furrow
