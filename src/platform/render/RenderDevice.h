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
    int shadowMapSize = 0;               // texels per side
    float shadowDistance = 0;            // metres from the camera that shadows cover
    int antiAliasing = 0;                // multisample count, 0 = off
    float renderScale = 1.0f;            // 3D scene resolution relative to the window, 0.25..1
    int meshDetail = kFinestMeshDetail;  // how finely round meshes are cut, 0..kFinestMeshDetail
    bool pixelLighting = true;           // light each pixel (needed for shadows), else each vertex
    bool blendMipmaps = true;            // textures filtered between mipmap levels (trilinear)
};

// ---- one frame, as the world hands it to a device (no GL in here)

struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};

// A vertex of static geometry merged from several renderers: the mesh's vertex with its
// renderer's instance data, so the same shaders draw it as they draw instances.
struct MergedVertex {
    MeshVertex vertex;
    InstanceData instance;
};

// ---- buffers the device keeps from frame to frame (the static scene's instances and merged
// geometry), named by number and written only where they changed.
using KeptBuffer = std::uint32_t;  // 0: none

struct KeptBufferWrite {
    KeptBuffer buffer = 0;
    bool indices = false;      // 16-bit indices of merged geometry; else vertices or instances
    std::uint32_t size = 0;    // bytes the buffer holds; a size it does not have yet resizes it
    std::uint32_t offset = 0;  // bytes written from here...
    std::uint32_t length = 0;
    const void* data = nullptr;  // ...from here (valid while the frame renders)
};

// Instances of one mesh with one material: one instanced draw.
struct DrawBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::shared_ptr<const Texture> texture;  // null: white
    glm::vec2 tiling{1.0f};
    bool unlit = false;
    bool receiveShadows = true;
    KeptBuffer buffer = 0;    // 0: the pass's instances
    std::uint32_t first = 0;  // range of CameraPass::instances or of the kept buffer
    std::uint32_t count = 0;
    int detail = -1;  // the mesh's detail; < 0: the frame's
    bool operator==(const DrawBatch&) const = default;
};

// Merged static geometry of one look: one plain draw of a range of a kept index buffer over a
// kept buffer of MergedVertex.
struct MergedDraw {
    KeptBuffer vertices = 0;
    KeptBuffer indices = 0;
    std::uint32_t first = 0;  // range of indices
    std::uint32_t count = 0;
    std::shared_ptr<const Texture> texture;  // null: white
    glm::vec2 tiling{1.0f};
    bool unlit = false;
    bool receiveShadows = true;
    bool operator==(const MergedDraw&) const = default;
};

// Shadow casters of one mesh: one instanced depth draw.
struct ShadowBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    KeptBuffer buffer = 0;    // 0: the pass's shadow instances
    std::uint32_t first = 0;  // range of CameraPass::shadowInstances or of the kept buffer
    std::uint32_t count = 0;
    bool operator==(const ShadowBatch&) const = default;
};

// Camera-facing geometry (lines, particles): triangles, 3 vertices each.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;  // particles round themselves off by it; lines use the centre (0.5, 0.5)
    glm::vec4 color;
};

enum class ClearMode { Color, DepthOnly, Nothing };

// The shadows of what stands still (the kept batches and merged geometry among a pass's shadow
// draws) change only when it or the light does: a device may keep them in a map of their own
// and draw only what moves over a copy of it.
enum class StaticShadows {
    Draw,   // changed since last frame: drawn with the rest
    Keep,   // as last frame: drawn into the kept map, for the frames after
    Reuse,  // as when they were kept: not drawn
};

struct CameraPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec4 clearColor{0, 0, 0, 1};
    ClearMode clear = ClearMode::Color;
    glm::vec4 viewport{0, 0, 1, 1};  // normalised x, y from the bottom left, width, height

    std::vector<InstanceData> instances;
    std::vector<DrawBatch> opaque;
    std::vector<MergedDraw> merged;      // opaque too
    std::vector<DrawBatch> transparent;  // drawn after, far to near, blended

    bool shadows = false;
    glm::mat4 lightViewProjection{1.0f};
    StaticShadows staticShadows = StaticShadows::Draw;
    std::vector<InstanceData> shadowInstances;
    std::vector<ShadowBatch> shadowBatches;
    std::vector<MergedDraw> shadowMerged;

    std::vector<SpriteVertex> sprites;

    // The pass's instances, shadow instances or sprites are the bytes this pass (by its place
    // in the frame) had last frame: the device sends them again only when not.
    bool instancesUnchanged = false;
    bool shadowInstancesUnchanged = false;
    bool spritesUnchanged = false;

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
    bool operator==(const LightingData&) const = default;
};

struct RenderFrame {
    LightingData lighting;
    int meshDetail = kFinestMeshDetail;  // the primitive meshes every batch is drawn with
    // Written to the kept buffers before anything is drawn, in order; then the released
    // buffers are freed.
    std::vector<KeptBufferWrite> writes;
    std::vector<KeptBuffer> released;
    std::vector<CameraPass> cameras;  // in depth order
    std::size_t cameraCount = 0;      // passes in use (the vector keeps its storage)
};

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    long long bytesSent = 0;  // instance, vertex and index bytes sent to the device
};

// What a device has actually set up, read back from it (for tests and the stats line).
struct DeviceState {
    int shadowMapSize = 0;  // 0: no shadow map
    int samples = 0;        // multisamples of the scene target, 0: none
    glm::ivec2 sceneSize{0};
    glm::ivec2 drawableSize{0};
    bool sceneTarget = false;  // the scene is drawn off screen and blitted (else into the window)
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

// The draw calls, triangles and bytes a frame takes when each batch is one draw.
FrameStats CountFrame(const RenderFrame& frame);

}  // namespace furrow
