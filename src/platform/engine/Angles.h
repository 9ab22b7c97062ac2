#pragma once

#include <cmath>
#include <glm/glm.hpp>

namespace furrow {

// A heading on the ground, in degrees: 0 looks along +z, 90 along +x.
inline float HeadingDegrees(const glm::vec3& forward) {
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// How far heading a lies from heading b, folded into -180..180 degrees.
inline float AngleDelta(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace furrow
