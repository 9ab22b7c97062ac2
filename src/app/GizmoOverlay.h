#pragma once

#include "core/Gizmos.h"
#include "platform/engine/World.h"

namespace furrow {

class Graphics;

// The debug overlay of furrow --gizmos: every frame, what the active components show level
// designers (guidance paths, waypoint paths, field layouts, markers) is drawn into the frame.
class GizmoOverlay : public WorldSystem, private GizmoDraw {
public:
    explicit GizmoOverlay(Graphics& graphics) : graphics_(graphics) {}
    // After the frame's animation, so the shapes follow what moved; before rendering.
    void Animate(World& world) override;

private:
    void Line(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) override;
    void Sphere(const glm::vec3& centre, float radius, const glm::vec4& color) override;

    Graphics& graphics_;
};

}  // namespace furrow
