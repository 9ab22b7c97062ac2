#pragma once

#include <glm/glm.hpp>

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
    Camera() : GraphicsComponent(Kind::Camera) {}

    float fieldOfView = 60.0f;  // degrees, vertical, 1..179
    float nearClip = 0.3f;      // metres, above 0
    float farClip = 1000.0f;    // metres, beyond nearClip
    glm::vec4 clearColor{0.49f, 0.68f, 0.86f, 1.0f};
    ClearMode clearMode = ClearMode::Color;
    float depth = 0.0f;                          // render order among cameras, lower first
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised x, y (from bottom left), w, h
    bool orthographic = false;
    float orthographicSize = 5.0f;  // metres, half the view height when orthographic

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
