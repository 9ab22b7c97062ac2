/*
 * Derives a camera's matrices from its object's pose and its own settings, and converts between
 * world points and screen pixels with them. Both conversions go through ViewMatrix,
 * ProjectionMatrix and Aspect, so they agree with each other; sizes come from the Graphics system,
 * or a fixed fallback without one.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {
namespace {

glm::vec2 ScreenOf(const Component& c) {
    if (auto* g = c.GetWorld().GetSystem<Graphics>()) return glm::vec2(g->ScreenSize());
    return {1280.0f, 720.0f};
}

}  // namespace

glm::mat4 Camera::ViewMatrix() const {
    // Only position and rotation enter the pose, so the object's scale does not distort the view.
    const Object& o = GetObject();
    const glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), o.Position()) * glm::mat4_cast(o.Rotation());
    // Our world is left-handed (+Z ahead); GL's eye space looks down -Z. Mirroring Z here keeps
    // +X on the right of the picture; the mirror turns front faces clockwise on screen.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // The limits keep near above zero and far beyond near, as either would otherwise make the
    // projection degenerate.
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n + 1e-3f);
    aspect = std::max(aspect, 1e-4f);
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

float Camera::Aspect() const {
    const glm::vec2 screen = ScreenOf(*this);
    const float w = screen.x * std::max(viewport.z, 1e-4f);
    const float h = screen.y * std::max(viewport.w, 1e-4f);
    return w / h;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec2 screen = ScreenOf(*this);
    const glm::vec4 clip = ProjectionMatrix(Aspect()) * ViewMatrix() * glm::vec4(world, 1.0f);
    // A point in the camera's own plane has w near 0; it skips the division and gets a finite but
    // meaningless pixel.
    const glm::vec3 ndc = std::abs(clip.w) > 1e-6f ? glm::vec3(clip) / clip.w : glm::vec3(clip);
    const glm::vec2 origin = glm::vec2(viewport.x, viewport.y) * screen;
    const glm::vec2 size = glm::vec2(viewport.z, viewport.w) * screen;
    // With viewport (0.5, 0, 0.5, 1) on 1280 x 720, a point in the middle of the view has x = 640
    // + 0.5 * 640 = 960.
    const glm::vec2 pixel = origin + (glm::vec2(ndc) * 0.5f + 0.5f) * size;
    return {pixel, glm::dot(world - GetObject().Position(), GetObject().Forward())};
}

Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
    const glm::vec2 screen = ScreenOf(*this);
    const glm::vec2 origin = glm::vec2(viewport.x, viewport.y) * screen;
    const glm::vec2 size = glm::max(glm::vec2(viewport.z, viewport.w) * screen, glm::vec2(1e-4f));
    const glm::vec2 ndc = (pixel - origin) / size * 2.0f - 1.0f;
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix(Aspect()) * ViewMatrix());
    // The pixel is unprojected at both ends of the depth range; the ray starts on the near plane,
    // not at the camera's position.
    glm::vec4 a = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

Camera* Camera::Main(World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.FindAll<Camera>()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetObject().CompareTag("MainCamera")) return c;
        // The strict comparison keeps the first camera found among equal depths.
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

}  // namespace furrow
