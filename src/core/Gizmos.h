#pragma once

#include <glm/glm.hpp>

namespace furrow {

// The debug overlay's pen (furrow --gizmos): world-space lines and solid spheres drawn over
// one frame.
class GizmoDraw {
public:
    virtual ~GizmoDraw() = default;
    virtual void Line(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) = 0;
    virtual void Sphere(const glm::vec3& centre, float radius, const glm::vec4& color) = 0;

    // The twelve edges of an axis-aligned box (a flat box for a zero size).
    void WireBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color);
    // Three great circles.
    void WireSphere(const glm::vec3& centre, float radius, const glm::vec4& color);
};

// A component that shows what a level designer needs to see (paths, field layouts, markers)
// in the debug overlay; the overlay calls it once a frame while it is active and enabled.
class IDrawsGizmos {
public:
    virtual ~IDrawsGizmos() = default;
    virtual void OnDrawGizmos(GizmoDraw& draw) const = 0;
};

}  // namespace furrow
