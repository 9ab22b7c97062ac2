#pragma once

#include "platform/engine/Fields.h"

namespace furrow {

class World;

// The driving controls as one plain record. Touch widgets, the keyboard, the autoplay bot and
// tests all write it; the player's vehicle reads it and no device itself.
struct VehicleInputs {
    FURROW_FIELDS(VehicleInputs);
    static constexpr bool kIsRecord = true;

    FURROW_FIELD(float, throttle) = 0.0f;   // 0..1
    FURROW_FIELD(float, brake) = 0.0f;      // 0..1; held while stopped, it drives backwards
    FURROW_FIELD(float, steer) = 0.0f;      // -1 full left .. 1 full right; the reader clamps
    FURROW_FIELD(float, handbrake) = 0.0f;  // 0..1
    FURROW_FIELD(float, boost) = 0.0f;      // 0..1; only vehicles that can boost use it

    bool operator==(const VehicleInputs&) const = default;

    // The one record of the world (its input manager's).
    static VehicleInputs& Of(World& world);
};

// Input state of the package that outlives scenes, one per world: the shared record and
// whether the tilt controls hold the accelerometer.
class VehicleInputManager {
public:
    static VehicleInputManager& Of(World& world);

    // Set while the tilt (gyro) controls have the accelerometer switched on.
    bool gyroUsed = false;

    VehicleInputs& Inputs() { return inputs_; }
    // Zero controls and no gyro: a clean start (a new session).
    void Reset();

private:
    VehicleInputs inputs_;
};

}  // namespace furrow
