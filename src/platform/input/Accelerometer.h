#pragma once

#include <glm/glm.hpp>

#include "platform/device/Screen.h"

namespace furrow {

class Input;

// Where the accelerometer reading comes from: a device sensor, or a stand-in on a desktop.
// Readings are in g, gravity included, on the screen's axes as it is turned now: x to the
// right, y to the top, z out of the screen towards the user. A phone lying flat, face up,
// reads (0, 0, -1); held upright it reads (0, -1, 0).
class AccelerometerSource {
public:
    virtual ~AccelerometerSource() = default;
    // A sensor is read only while enabled: it costs battery.
    virtual void SetEnabled(bool enabled) { (void)enabled; }
    // Once per frame, at frame start, while enabled. realDeltaTime: seconds since last frame.
    virtual glm::vec3 Sample(const Input& input, float realDeltaTime) = 0;
};

// The desktop stand-in: holding J or L rolls the "device" left or right, I or K tips its top
// edge away or towards the player; released, it returns smoothly to lying flat.
class KeyTiltAccelerometer : public AccelerometerSource {
public:
    float maxTiltDegrees = 45.0f;  // degrees, 0..90: tilt while a key is held
    float tiltSpeed = 180.0f;      // degrees per second, towards the held tilt and back

    glm::vec3 Sample(const Input& input, float realDeltaTime) override;

    float RollDegrees() const { return roll_; }    // > 0: right edge down
    float PitchDegrees() const { return pitch_; }  // > 0: top edge down

private:
    float roll_ = 0.0f;
    float pitch_ = 0.0f;
};

// Gravity in g for a device rolled and pitched from lying flat (degrees, as above).
glm::vec3 TiltReading(float rollDegrees, float pitchDegrees);

// A reading on the device's own axes (as held upright in portrait) turned onto the axes of the
// screen as it is turned now, so "x is to the right" holds in landscape too.
glm::vec3 ToScreenAxes(glm::vec3 deviceReading, ScreenOrientation orientation);

}  // namespace furrow
