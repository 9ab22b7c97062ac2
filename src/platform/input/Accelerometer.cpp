/*
 * Turns held keys into a tilt reading in g, and turns device readings onto the screen's axes.
 * Sample eases roll_ and pitch_ towards the held tilt, then TiltReading makes the gravity vector
 * from both angles. Sample does not go through ToScreenAxes.
 */
#include "platform/input/Accelerometer.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace furrow {
namespace {

float Approach(float value, float target, float step) {
    // The last step lands exactly on the target, so the angle cannot swing around it.
    if (std::abs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

}  // namespace

glm::vec3 TiltReading(float rollDegrees, float pitchDegrees) {
    const float roll = glm::radians(rollDegrees);
    const float pitch = glm::radians(pitchDegrees);
    // Rolled 90 degrees with no pitch, this gives (1, 0, 0).
    return {std::sin(roll) * std::cos(pitch), std::sin(pitch), -std::cos(roll) * std::cos(pitch)};
}

glm::vec3 KeyTiltAccelerometer::Sample(const Input& input, float realDeltaTime) {
    const float maxTilt = std::clamp(maxTiltDegrees, 0.0f, 90.0f);
    auto target = [&](Key negative, Key positive) {
        return ((input.GetKey(positive) ? 1.0f : 0.0f) - (input.GetKey(negative) ? 1.0f : 0.0f)) *
               maxTilt;
    };
    // A negative speed or time counts as 0 and leaves the tilt where it is.
    const float step = std::max(0.0f, tiltSpeed) * std::max(0.0f, realDeltaTime);
    roll_ = Approach(roll_, target(Key::J, Key::L), step);
    pitch_ = Approach(pitch_, target(Key::K, Key::I), step);
    return TiltReading(roll_, pitch_);
}

glm::vec3 ToScreenAxes(glm::vec3 d, ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::LandscapeLeft:  // the device's right edge is the screen's top
            return {-d.y, d.x, d.z};
        case ScreenOrientation::LandscapeRight:  // its left edge is the top
            return {d.y, -d.x, d.z};
        case ScreenOrientation::PortraitUpsideDown:
            return {-d.x, -d.y, d.z};
        default:
            return d;
    }
}

}  // namespace furrow
