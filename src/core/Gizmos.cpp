/*
 * Builds wireframe boxes and spheres out of single Line calls, so an implementation of the pen
 * supplies only lines and solid spheres.
 */
#include "core/Gizmos.h"

#include <cmath>

namespace furrow {

void GizmoDraw::WireBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color) {
    const glm::vec3 h = size * 0.5f;
    glm::vec3 c[8];
    // Bits 0, 1 and 2 of the corner number choose the positive side of x, y and z: corner 5 is
    // (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        c[i] = centre + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Corners that differ in one bit share an edge; a flat axis has one layer of corners.
    int flat = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (h[axis] == 0.0f) flat |= 1 << axis;
    for (int i = 0; i < 8; ++i) {
        if (i & flat) continue;
        // Drawing only from the end whose bit is clear gives each edge once. With a zero y size,
        // flat is 2, corners 0, 1, 4 and 5 remain, and four edges are drawn.
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit) && !(bit & flat)) Line(c[i], c[i | bit], color);
    }
}

void GizmoDraw::WireSphere(const glm::vec3& centre, float radius, const glm::vec4& color) {
    constexpr int kSegments = 24;
    constexpr float kStep = 6.28318531f / kSegments;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < kSegments; ++i) {
            auto at = [&](int k) {
                const float s = std::sin(kStep * k) * radius, c = std::cos(kStep * k) * radius;
                if (axis == 0) return centre + glm::vec3(0.0f, s, c);
                if (axis == 1) return centre + glm::vec3(s, 0.0f, c);
                return centre + glm::vec3(s, c, 0.0f);
            };
            Line(at(i), at(i + 1), color);
        }
}

}  // namespace furrow
