#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace furrow {

// What one quality level turns on.
struct QualitySettings {
    const char* name = "";
    bool shadows = false;
    int shadowMapSize = 0;     // texels per side
    float shadowDistance = 0;  // metres from the camera that shadows cover
    int antiAliasing = 0;      // multisample count, 0 = off
    float renderScale = 1.0f;  // 3D scene resolution relative to the window, 0.25..1
};

// ---- one frame, as the world hands it to a device (no GL in here)

struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};

// Instances of one mesh with one material: one instanced draw.
struct DrawBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::shared_ptr<const Texture> texture;  // null: white
    glm::vec2 tiling{1.0f};
    bool unlit = false;
    bool receiveShadows = true;
    std::uint32_t first = 0;  // range of CameraPass::instances
    std::uint32_t count = 0;
};

// Shadow casters of one mesh: one instanced depth draw.
struct ShadowBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::uint32_t first = 0;  // range of CameraPass::shadowInstances
    std::uint32_t count = 0;
};

// Camera-facing geometry (lines, particles): triangles, 3 vertices each.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;  // particles round themselves off by it; lines use the centre (0.5, 0.5)
    glm::vec4 color;
};

enum class ClearMode { Color, DepthOnly, Nothing };

struct CameraPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec4 clearColor{0, 0, 0, 1};
    ClearMode clear = ClearMode::Color;
    glm::vec4 viewport{0, 0, 1, 1};  // normalised x, y from the bottom left, width, height

    std::vector<InstanceData> instances;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;  // drawn after, far to near, blended

    bool shadows = false;
    glm::mat4 lightViewProjection{1.0f};
    std::vector<InstanceData> shadowInstances;
    std::vector<ShadowBatch> shadowBatches;

    std::vector<SpriteVertex> sprites;

    void Clear();
};

struct LightingData {
    glm::vec3 toLight{0.0f, 1.0f, 0.0f};  // unit vector toward the light
    glm::vec3 lightColor{0.0f};           // colour times intensity; 0 without a light
    glm::vec3 ambient{0.4f};
    bool fog = false;
    glm::vec3 fogColor{0.7f};
    float fogStart = 50.0f;
    float fogEnd = 300.0f;
};

struct RenderFrame {
    LightingData lighting;
    std::vector<CameraPass> cameras;  // in depth order
    std::size_t cameraCount = 0;      // passes in use (the vector keeps its storage)
};

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
};

// What a device has actually set up, read back from it (for tests and the stats line).
struct DeviceState {
    int shadowMapSize = 0;  // 0: no shadow map
    int samples = 0;        // multisamples of the scene target, 0: none
    glm::ivec2 sceneSize{0};
    glm::ivec2 drawableSize{0};
};

// Draws frames: the GL device in a window, the null device headless.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Pixels the frame is drawn into (window drawable size; high-DPI aware).
    virtual glm::ivec2 DrawableSize() const = 0;
    virtual void ApplyQuality(const QualitySettings& quality) = 0;
    // Draws the 3D frame into the back buffer; what comes after (interface) draws over it.
    virtual FrameStats Render(const RenderFrame& frame) = 0;
    // The back buffer as it is now, or empty where there is none.
    virtual std::optional<Image> ReadPixels() = 0;
    virtual DeviceState State() const = 0;
};

// The draw calls and triangles a frame takes when each batch is one draw.
FrameStats CountFrame(const RenderFrame& frame);

}  // namespace furrow
