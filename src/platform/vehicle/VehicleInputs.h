#pragma once

namespace furrow {

// The driving controls as one plain record. Touch widgets, the keyboard, the autoplay bot and
// tests all write it; the player's vehicle reads it and no device itself.
struct VehicleInputs {
    static constexpr bool kIsRecord = true;

    float throttle = 0.0f;   // 0..1
    float brake = 0.0f;      // 0..1; held while stopped, it drives backwards
    float steer = 0.0f;      // -1 full left .. 1 full right; the reader clamps
    float handbrake = 0.0f;  // 0..1
    float boost = 0.0f;      // 0..1; only vehicles that can boost use it

    bool operator==(const VehicleInputs&) const = default;

    // The one record of the process.
    static VehicleInputs& Shared();
};

// Input state of the package that outlives scenes: the shared record and whether the tilt
// controls hold the accelerometer.
class VehicleInputManager {
public:
    static VehicleInputManager& Instance();

    // Set while the tilt (gyro) controls have the accelerometer switched on.
    bool gyroUsed = false;

    VehicleInputs& Inputs() { return VehicleInputs::Shared(); }
    // Zero controls and no gyro: a clean start (tests, a new session).
    void Reset();
};

}  // namespace furrow
