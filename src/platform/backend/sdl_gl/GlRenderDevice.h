#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl_gl/GlKeptBuffers.h"
#include "platform/backend/sdl_gl/GlSurface.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/UiUploads.h"

struct ImDrawData;

namespace furrow {

// The OpenGL 3.3 core renderer (shaders kept to what GLES 3 also compiles). Each camera pass
// draws its shadow map, then the scene: straight into the window, or, where the quality's
// render scale or multisampling asks for one, into an offscreen target blitted to the window
// after. What a frame leaves in depth and stencil is declared unneeded at the end of the pass,
// so a tiled GPU never writes it out. The shadows of what stands still are kept in a map of
// their own while they and the light stay as they are.
class GlRenderDevice : public RenderDevice {
public:
    // Needs the surface's context current. Null with a reason if GL lacks what we need.
    static std::unique_ptr<GlRenderDevice> Create(GlSurface& surface, std::string* error);
    ~GlRenderDevice() override;

    glm::ivec2 DrawableSize() const override;
    void ApplyQuality(const QualitySettings& quality) override;
    FrameStats Render(const RenderFrame& frame) override;
    std::optional<Image> ReadPixels() override;
    DeviceState State() const override;
    // "vendor renderer (GL version)", for the log.
    const std::string& Description() const { return description_; }
    // An OpenGL ES 3 (or WebGL 2) context rather than desktop GL.
    bool IsEs() const { return es_; }
    // The GL texture name of a texture (uploaded on first use, white for null), for other GL
    // drawing in this context such as the interface.
    unsigned TextureName(const std::shared_ptr<const Texture>& texture) {
        return TextureFor(texture);
    }

    // ---- the interface, drawn over the finished frame (GlInterface.cpp)
    // Uploads the interface's font atlas (RGBA, 8 bits each) in place of the one before; its
    // texture name.
    unsigned SetInterfaceFont(const unsigned char* rgba, int width, int height);
    // Draws the interface's lists into the window, sending only the bytes that changed since
    // the last frame; what it cost.
    FrameStats DrawInterface(const ImDrawData& data);

private:
    struct MeshBuffers {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        int triangles = 0;
    };
    struct TextureEntry {
        std::weak_ptr<const Texture> source;
        unsigned id = 0;
        int version = -1;
        bool point = false;  // filtered as the texture asks
    };
    int MinFilter(bool point) const;
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int> uniforms;
        int Uniform(const char* name);
    };

    explicit GlRenderDevice(GlSurface& surface) : surface_(surface) {}
    bool Init(std::string* error);
    bool Build(Program& p, const char* vertex, const char* fragment, std::string* error,
               const char* defines = "");
    void CreateTargets(glm::ivec2 drawable);
    void DestroyTargets();
    void CreateShadowMap(int size);
    unsigned TextureFor(const std::shared_ptr<const Texture>& texture);
    // A pass's own buffers for what it sends every frame it changes.
    struct PassBuffers {
        unsigned instances = 0, shadowInstances = 0, sprites = 0;
    };
    void PointInstances(const MeshBuffers& mesh, unsigned buffer, std::uint32_t first);
    // Sends a pass's array unless it is what the buffer holds already.
    template <class T>
    void Stream(unsigned buffer, const std::vector<T>& data, bool unchanged, FrameStats& stats);
    // Into the shadow map that the scene pass then samples: `first` is the first pass with
    // shadows, the one whose still shadows may be kept.
    void DrawShadows(const CameraPass& pass, const PassBuffers& buffers, bool first,
                     FrameStats& stats);
    void DrawShadowCasters(const CameraPass& pass, const PassBuffers& buffers, bool statics,
                           bool moving, FrameStats& stats);
    // Tells a tiled GPU that the framebuffer's depth and stencil (and colour, with `color`)
    // need not be kept.
    void Discard(unsigned framebuffer, bool color);
    void DrawScene(const RenderFrame& frame, const CameraPass& pass, const PassBuffers& buffers,
                   FrameStats& stats);
    void CheckErrors(const char* where);

    bool InitInterface(std::string* error);
    void DestroyInterface();

    GlSurface& surface_;
    std::string description_;
    bool es_ = false;  // a GLES 3 context
    QualitySettings quality_;
    int maxSamples_ = 0;
    // Every primitive at every detail; the frame says which detail it draws.
    std::array<std::array<MeshBuffers, kPrimitiveMeshCount>, kMeshDetailCount> meshes_{};
    int detail_ = kFinestMeshDetail;
    const MeshBuffers& MeshOf(PrimitiveMesh mesh, int detail = -1) const {
        const int d = detail < 0 ? detail_ : std::min(detail, kFinestMeshDetail);
        return meshes_[static_cast<std::size_t>(d)][static_cast<std::size_t>(mesh)];
    }
    Program lit_, vertexLit_, depth_, sprite_;
    std::vector<PassBuffers> passes_;  // by the pass's place in the frame
    GlKeptBuffers kept_;
    unsigned spriteVao_ = 0;
    unsigned white_ = 0;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    int framesSinceSweep_ = 0;

    // Offscreen scene target (multisampled when asked) and its resolve target.
    glm::ivec2 targetDrawable_{0};
    glm::ivec2 sceneSize_{0};
    int samples_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0;
    // Shadow map, and the kept map of the shadows of what stands still.
    int shadowSize_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    unsigned keptShadowFbo_ = 0, keptShadowTexture_ = 0;
    bool keptShadowsValid_ = false;
    unsigned sampledShadows_ = 0;  // the map the scene pass reads
    bool loggedError_ = false;

    // The interface: a vertex array re-pointed at each list's buffers, kept by the list's place.
    Program ui_;
    unsigned uiArray_ = 0, uiFont_ = 0;
    struct UiBuffers {
        unsigned vertices = 0, indices = 0;
    };
    std::vector<UiBuffers> uiBuffers_;
    UiUploads uiUploads_;
};

}  // namespace furrow
