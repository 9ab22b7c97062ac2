#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/StaticScene.h"

namespace furrow {

class Camera;
class GraphicsComponent;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;

// The renderer as the world sees it: collects cameras, renderers, lights, lines and particles
// at the end of each frame and hands the frame to its device (GL in a window, null headless).
// Also the game's graphics settings: quality levels and anti-aliasing.
//
// Mesh renderers that stand still are kept in a static scene (see StaticScene): on the device,
// culled by chunks, sent only where they change. A renderer counts as standing still from the
// frame it is enabled in; one that keeps moving is drawn as it is each frame, until it has
// stood still for a second again. Placements reach the static scene through the world's
// transform watch, looks through the renderer's setters.
class Graphics : public WorldSystem {
public:
    static constexpr int kQualityLevelCount = 3;
    // 0: no shadows, 3D at 0.75 scale lit by vertex, coarse round meshes; 1: shadows; 2: sharper
    // shadows, 4x multisampling and the finest round meshes.
    static const QualitySettings& QualityLevelSettings(int level);

    explicit Graphics(std::unique_ptr<RenderDevice> device, int qualityLevel = 1);
    ~Graphics() override;

    // Takes effect from the next frame; a level outside 0..2 is logged and ignored.
    void SetQualityLevel(int level);
    int QualityLevel() const { return quality_; }
    const QualitySettings& Quality() const { return QualityLevelSettings(quality_); }
    // Multisample count now, 0 when off: the level's own unless SetAntiAliasing chose one.
    int AntiAliasing() const { return antiAliasing_ >= 0 ? antiAliasing_ : Quality().antiAliasing; }
    // Chooses the multisample count (0 off, 2, 4 or 8) over the level's own, from the next
    // frame; a later change to another level brings back that level's count.
    void SetAntiAliasing(int samples);

    // Pixels of the screen (window drawable).
    glm::ivec2 ScreenSize() const;
    const FrameStats& Stats() const { return stats_; }
    // What the renderer holds in memory: the built-in meshes and the static scene's instances
    // and merged geometry; the pixels of every texture loaded.
    struct Memory {
        std::size_t meshBytes = 0;
        std::size_t textureBytes = 0;
    };
    Memory MemoryUse() const;
    RenderDevice& Device() { return *device_; }
    // The frame handed to the device last (tests inspect batches and passes).
    const RenderFrame& LastFrame() const { return frame_; }

    // Caps the 3D scene's render scale so that it draws at most this many pixels whatever the
    // screen's density (a phone's 3x screen); 0, the default, caps nothing. The interface keeps
    // every pixel.
    void SetPixelBudget(long long pixels);
    // The render scale in use: the level's own, or less under the budget.
    float RenderScale() const;

    // ---- keeping the picture (the page: the browser shows the last picture until one is drawn)
    // Present builds each frame but draws it only when it differs from the last one drawn.
    void SetKeepUnchanged(bool keep) { keepUnchanged_ = keep; }
    bool KeepsUnchanged() const { return keepUnchanged_; }
    // While covered (the page's notice is over the canvas) nothing is drawn at all.
    void SetCovered(bool covered);
    bool Covered() const { return covered_; }
    // Whether the last Present drew the 3D frame; frames drawn since the start.
    bool Drew() const { return drew_; }
    long long FramesDrawn() const { return framesDrawn_; }
    // Draws this frame's 3D scene after all, when what goes over it changed.
    void DrawKept();

    // Writes what has been drawn so far this frame to a PNG file.
    bool Capture(const std::filesystem::path& png, std::string* error);

    // Picks up the components enabled before it was added.
    void Attached(World& world) override;
    void Present(World& world) override;

    // ---- debug drawing (the gizmo overlay): world-space lines about two pixels wide and filled
    // discs facing the camera, drawn with the next frame only.
    void DebugLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color);
    void DebugDisc(const glm::vec3& centre, float radius, const glm::vec4& color);

    // ---- the render components register themselves while enabled (GraphicsComponent)
    void Add(GraphicsComponent& c);
    void Remove(GraphicsComponent& c);
    void Restyle(MeshRenderer* r);  // its look changed

private:
    struct Scratch;
    // Components in the order they were enabled. Removal only marks the slot (a field of
    // cells switching off costs O(1) each); the list is compacted, order kept, before a frame
    // reads it, or when the marks pile up between frames.
    template <class T>
    struct List {
        std::vector<T*> items;  // null: removed, not yet compacted
        std::size_t removed = 0;
        void Add(T* t);
        void Remove(T* t);
        void Compact();
    };

    template <class Fn>
    void WithListOf(GraphicsComponent& c, Fn&& fn);

    // What this pass sent last frame, to tell whether it must be sent again.
    struct PassHistory {
        std::vector<InstanceData> instances, shadowInstances;
        std::vector<SpriteVertex> sprites;
        // The shadows of what stands still, for the first pass with shadows.
        bool keptShadows = false;
        glm::mat4 lightViewProjection{0.0f};
        std::uint64_t casterRevision = 0;
        int stillShadowFrames = 0;  // frames they have been as they are, up to 2
    };

    void BuildFrame();
    void SortRenderers();
    // Notes a renderer drawn as it is this frame, where it is now, for the passes.
    void Note(const MeshRenderer& r, const glm::mat4& model);
    bool Keep(MeshRenderer* r);
    void DrawAsItIs(MeshRenderer* r);
    void Unwatch(const MeshRenderer& r);
    void BuildPass(const Camera& camera, CameraPass& pass);
    void BuildShadows(const Camera& camera, CameraPass& pass);
    void BuildSprites(const Camera& camera, CameraPass& pass);
    bool LikeLastDrawn() const;
    void Draw();

    std::unique_ptr<RenderDevice> device_;
    int quality_ = 1;
    int antiAliasing_ = -1;  // < 0: the level's own
    bool qualityDirty_ = true;
    List<MeshRenderer> renderers_;  // drawn as they are each frame
    StaticScene statics_;
    World* world_ = nullptr;
    int watch_ = -1;  // our transform channel; none: nothing is kept
    std::vector<Ref<Object>> moved_;
    std::vector<MeshRenderer*> left_;
    std::vector<PassHistory> history_;
    List<Camera> cameras_;
    List<Light> lights_;
    List<RenderSettings> settings_;
    List<LineRenderer> lines_;
    List<ParticleSystem> particles_;
    struct DebugShape {
        glm::vec3 a, b;  // a line's ends; a disc's centre and (b.x) radius
        glm::vec4 color;
        bool disc;
    };
    std::vector<DebugShape> debug_;
    RenderFrame frame_;
    FrameStats stats_;
    // What the last drawn frame showed, beyond the bytes PassHistory already compares.
    struct Shown {
        glm::ivec2 size{0};
        LightingData lighting;
        std::vector<CameraPass> passes;  // without their instances and sprites
    };
    Shown shown_;
    long long pixelBudget_ = 0;
    glm::ivec2 budgetedSize_{0};  // the screen the render scale was last fitted to
    bool keepUnchanged_ = false;
    bool covered_ = false;
    bool drew_ = false;
    bool redraw_ = true;  // the picture must be drawn anew whatever the frame holds
    long long framesDrawn_ = 0;
    std::unique_ptr<Scratch> scratch_;
};

// Registers the render components and records, once per process.
void RegisterRenderTypes();
// Teaches an assets folder the Texture (PNG or *.texture.json) and Material (*.material.json)
// loaders.
void RegisterRenderLoaders(Assets& assets);

}  // namespace furrow
