/*
 * Lets the active components draw their gizmos each frame, passing their lines and spheres on to
 * the renderer's debug drawing.
 */
#include "app/GizmoOverlay.h"

#include "platform/render/Graphics.h"

namespace furrow {

void GizmoOverlay::Animate(World& world) {
    // The interface does not tell whether its object is active, so each drawer is cast to
    // Component; one that is not a Component is skipped.
    for (IDrawsGizmos* drawer : world.FindAll<IDrawsGizmos>())
        if (const auto* c = dynamic_cast<const Component*>(drawer); c && c->IsActiveAndEnabled())
            drawer->OnDrawGizmos(*this);
}

void GizmoOverlay::Line(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) {
    graphics_.DebugLine(a, b, color);
}

// A sphere is shown as a single disc of the same radius.
void GizmoOverlay::Sphere(const glm::vec3& centre, float radius, const glm::vec4& color) {
    graphics_.DebugDisc(centre, radius, color);
}

}  // namespace furrow
