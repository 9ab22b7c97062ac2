#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace furrow {

struct VehicleSettings;
class VehicleInputManager;
class VehicleSceneRegistry;

// Base of the vehicle package's components (and of the game's own variants of them): it
// reaches the package settings, the input manager and the scene registry of its world.
class VehicleBehaviour : public Component {
public:
    VehicleSettings& Settings() const;
    VehicleInputManager& InputManager() const;
    VehicleSceneRegistry& SceneRegistry() const;

protected:
    explicit VehicleBehaviour(std::uint8_t ticks = TickNone) : Component(ticks) {}
};

}  // namespace furrow
