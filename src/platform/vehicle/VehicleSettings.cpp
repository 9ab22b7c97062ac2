/*
 * Hands out the one settings record kept in a world's state and guards its control scheme choice
 * against numbers outside the enum.
 */
#include "platform/vehicle/VehicleSettings.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace furrow {

VehicleSettings& VehicleSettings::Of(World& world) {
    return world.State<VehicleSettings>();
}

void VehicleSettings::SetMobileController(MobileController controller) {
    const auto n = static_cast<int>(controller);
    // Joystick is the highest scheme, so 3 passes and 4 is refused.
    if (n < 0 || n > static_cast<int>(MobileController::Joystick)) {
        Log::Warning("VehicleSettings: no mobile controller " + std::to_string(n) +
                     "; the choice stays as it was");
        return;
    }
    mobileController = controller;
}

}  // namespace furrow
