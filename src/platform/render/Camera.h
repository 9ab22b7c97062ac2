#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/Ray.h"
#include "platform/render/GraphicsComponent.h"
#include "platform/render/RenderDevice.h"

namespace furrow {

class World;

// Renders the scene from its object, looking along the object's +Z with +Y up and +X to the
// right of the picture. Every enabled camera renders each frame, lower depth first, except those
// that a later camera covering the whole screen and clearing it to its colour would hide.
class Camera : public GraphicsComponent {
public:
    FURROW_FIELDS(Camera);
    Camera() : GraphicsComponent(Kind::Camera) {}

    FURROW_FIELD(float, fieldOfView) = 60.0f;  // degrees, vertical, 1..179
    FURROW_FIELD(float, nearClip) = 0.3f;      // metres, above 0
    FURROW_FIELD(float, farClip) = 1000.0f;    // metres, beyond nearClip
    FURROW_FIELD(glm::vec4, clearColor){0.49f, 0.68f, 0.86f, 1.0f};
    FURROW_FIELD(ClearMode, clearMode) = ClearMode::Color;
    FURROW_FIELD(float, depth) = 0.0f;  // render order among cameras, lower first
    // Normalised x, y (from bottom left), w, h
    FURROW_FIELD(glm::vec4, viewport){0.0f, 0.0f, 1.0f, 1.0f};
    FURROW_FIELD(bool, orthographic) = false;
    FURROW_FIELD(float, orthographicSize) = 5.0f;  // metres, half the view height when orthographic

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Width over height of this camera's part of the screen.
    float Aspect() const;
    // Pixels from the bottom left of the screen, z = metres in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The ray from the camera through a pixel (from the bottom left of the screen).
    Ray ScreenPointToRay(const glm::vec2& pixel) const;

    // The camera tagged "MainCamera", else the enabled camera of lowest depth; null if none.
    static Camera* Main(World& world);
};

}  // namespace furrow
