#pragma once

#include "platform/engine/Fields.h"

#include <cstdint>

namespace furrow {

class World;

// The on-screen control schemes of the package, by number.
enum class MobileController : std::uint8_t {
    TouchScreen = 0,  // arrow and pedal buttons
    Gyro = 1,         // tilt the device to steer
    SteeringWheel = 2,
    Joystick = 3,
};

// Settings of the vehicle package, one set per world (loaded scenes share them).
struct VehicleSettings {
    FURROW_FIELDS(VehicleSettings);
    static constexpr bool kIsRecord = true;

    // Whether the on-screen controls drive at all (off: keyboard, bot and scripts only).
    FURROW_FIELD(bool, mobileControllerEnabled) = true;
    FURROW_FIELD(MobileController, mobileController) = MobileController::TouchScreen;
    // Steering per g of sideways tilt: 0.3 g of tilt steers 0.75 with the default.
    FURROW_FIELD(float, gyroSensitivity) = 2.5f;

    static VehicleSettings& Of(World& world);
    // Chooses the on-screen control scheme. A number outside the enum changes nothing and
    // writes one log line.
    void SetMobileController(MobileController controller);
};

}  // namespace furrow
