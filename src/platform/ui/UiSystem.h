#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UiPainter.h"

struct ImDrawData;
struct ImDrawList;
struct ImGuiContext;
struct ImFontAtlas;

namespace furrow {

class UiFonts;

// The interface of a world: it lays out every canvas, routes pointers to the elements under
// them and builds the frame's drawing as Dear ImGui draw lists, one per canvas, in canvas order.
//
// The window backend's part, once: make Context() current (ImGui::SetCurrentContext), call
// ImGui_ImplOpenGL3_Init and then ImGui_ImplOpenGL3_NewFrame, which uploads FontAtlas() and
// gives it its texture id (lists built before that draw text and colours with texture 0); give
// SetTextureResolver a function that names the GL texture of a Texture. Each frame, after the
// 3D pass: ImGui_ImplOpenGL3_RenderDrawData(DrawData()). Before this system goes:
// ImGui_ImplOpenGL3_Shutdown. The input layer feeds InjectPointer before this system's Input
// runs (or the samples wait a frame). The system learns its world in its first Input or
// Present; until then it lays out nothing.
class UiSystem : public WorldSystem {
public:
    // Fonts come from `ui/fonts/` of the assets folder if they are there, else from the system.
    explicit UiSystem(const std::filesystem::path& assetsRoot = {});
    ~UiSystem() override;

    // Screen size in pixels: the world's Screen when it has one, else what SetScreenSize gave
    // (1280x720 until then).
    glm::vec2 ScreenSize() const;
    void SetScreenSize(glm::vec2 pixels);
    static glm::vec2 ScreenSizeOf(const World& world);

    // ---- pointers
    void InjectPointer(const PointerSample& sample);
    // Movement in screen pixels before a press becomes a drag: dragThreshold reference pixels
    // of a 1080-high screen, scaled with the screen height.
    float dragThreshold = 10.0f;
    float DragThresholdPixels() const;
    // The topmost raycast target at a screen point, or null (also before the first frame).
    Object* Raycast(glm::vec2 screenPoint);
    // Pointers held down now.
    int PressedPointerCount() const;

    // ---- drawing
    // Builds this frame's draw lists (Present does it at the end of every frame).
    void BuildDrawData();
    // The last frame's drawing, for ImGui_ImplOpenGL3_RenderDrawData; display size is the screen
    // in pixels.
    ImDrawData* DrawData() const;
    // Draw lists by canvas, in drawing order.
    const std::vector<ImDrawList*>& CanvasDrawLists() const { return drawn_; }

    // Something drawn over every canvas that belongs to no scene (the house advertising, for
    // instance): the painter's units are screen pixels, origin bottom left. It takes no touches.
    using Overlay = std::function<void(UiPainter&)>;
    void AddOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }
    ImGuiContext* Context() const { return context_; }
    ImFontAtlas* FontAtlas() const;
    const UiFonts& Fonts() const { return *fonts_; }
    using TextureResolver = std::function<UiTextureId(const std::shared_ptr<const Texture>&)>;
    void SetTextureResolver(TextureResolver resolver) { resolver_ = std::move(resolver); }

    // Canvases announce themselves when enabled.
    void AddCanvas(Canvas* canvas);

    // ---- world hooks
    void Attached(World& world) override { Bind(world); }
    void Input(World& world) override;
    void Present(World& world) override;

private:
    // One element of the laid-out interface, in drawing order.
    struct Node {
        Object* object = nullptr;
        UiPlacement placement;
        CanvasGroup::Effect group;
        UiRect clip;  // screen pixels
        int canvas = 0;
    };
    struct PointerState {
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Ref<Object> press;  // the object whose handlers got the down
        Ref<Object> drag;   // the object whose drag handlers follow this pointer
        bool dragging = false;
        bool eligibleForClick = false;
        bool noThreshold = false;
    };

    void Bind(World& world);
    void Layout();
    void LayoutTree(Object& object, const UiPlacement& parent, CanvasGroup::Effect group,
                    UiRect clip, int canvas, const std::vector<Object*>& viewports);
    bool HitTest(const Node& node, glm::vec2 point) const;
    Object* RaycastLaidOut(glm::vec2 point) const;
    void Route(const PointerSample& sample);
    void Press(PointerState& p);
    void Move(PointerState& p, glm::vec2 position);
    void Release(PointerState& p, bool cancelled);
    PointerEvent EventFor(const PointerState& p, glm::vec2 delta) const;
    void DrawNode(const Node& node, ImDrawList& list);

    World* world_ = nullptr;
    bool scanned_ = false;
    glm::vec2 screenSize_{1280.0f, 720.0f};
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> ordered_;  // root canvases of the current layout, in drawing order
    std::vector<Node> nodes_;
    std::vector<PointerSample> queue_;
    std::vector<PointerState> pointers_;

    std::shared_ptr<UiFonts> fonts_;
    ImGuiContext* context_ = nullptr;
    struct DrawState;
    std::unique_ptr<DrawState> draw_;
    std::vector<ImDrawList*> drawn_;
    std::vector<Overlay> overlays_;
    TextureResolver resolver_;
};

}  // namespace furrow
