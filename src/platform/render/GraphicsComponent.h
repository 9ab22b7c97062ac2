#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace furrow {

// Base of the components the renderer collects (cameras, mesh and line renderers, particle
// systems, lights, render settings): the world's Graphics holds each in the list of its kind
// while it is enabled. A derived type that overrides OnEnabled or OnDisabled calls these too.
class GraphicsComponent : public Component {
public:
    enum class Kind : std::uint8_t {
        MeshRenderer,
        Camera,
        Light,
        RenderSettings,
        LineRenderer,
        ParticleSystem
    };

protected:
    explicit GraphicsComponent(Kind kind, std::uint8_t ticks = TickNone)
        : Component(ticks), kind_(kind) {}
    void OnEnabled() override;
    void OnDisabled() override;
    // In its Graphics list (for a mesh renderer: drawn as it is each frame, not from the static
    // scene).
    bool InGraphicsList() const { return graphicsSlot_ >= 0; }

private:
    friend class Graphics;
    Kind kind_;
    int graphicsSlot_ = -1;  // position in the Graphics list of its kind
};

}  // namespace furrow
