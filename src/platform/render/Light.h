#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/render/GraphicsComponent.h"

namespace furrow {

// A directional light (the sun): it shines along its object's +Z. The first enabled light
// lights the scene and casts the shadows.
class Light : public GraphicsComponent {
public:
    FURROW_FIELDS(Light);
    Light() : GraphicsComponent(Kind::Light) {}

    enum class Type { Directional };

    FURROW_FIELD(Type, type) = Type::Directional;
    FURROW_FIELD(glm::vec4, color){1.0f, 0.96f, 0.88f, 1.0f};
    FURROW_FIELD(float, intensity) = 1.0f;  // multiplies colour, 0..8
    FURROW_FIELD(bool, shadows) = true;     // casts shadows where the quality level has them
};

// The scene's ambient light and distance fog; the first enabled one counts.
class RenderSettings : public GraphicsComponent {
public:
    FURROW_FIELDS(RenderSettings);
    RenderSettings() : GraphicsComponent(Kind::RenderSettings) {}

    FURROW_FIELD(glm::vec4, ambientColor){0.42f, 0.45f, 0.52f, 1.0f};
    FURROW_FIELD(bool, fog) = false;
    FURROW_FIELD(glm::vec4, fogColor){0.7f, 0.78f, 0.86f, 1.0f};
    FURROW_FIELD(float, fogStart) = 60.0f;  // metres from the camera where fog begins
    FURROW_FIELD(float, fogEnd) = 300.0f;   // metres where fog hides everything
};

}  // namespace furrow
