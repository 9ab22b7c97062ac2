#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <utility>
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

class ScrollView;
class Selectable;
class UiFonts;

// The interface of a world: it lays out every canvas, routes pointers to the elements under
// them and builds the frame's drawing as Dear ImGui draw lists, one per canvas, in canvas order.
//
// The window backend's part, once: upload FontAtlas() and give it its texture id (SetTexID;
// lists built before that draw text and colours with texture 0) and give SetTextureResolver a
// function that names the GL texture of a Texture. Each frame, after the 3D pass: draw the
// lists of DrawData(). Before the context goes: SetTexID(nullptr) on the atlas, which the
// fonts share across worlds. The input layer feeds InjectPointer before this system's Input
// runs (or the samples wait a frame). The system learns its world in its first Input or
// Present; until then it lays out nothing.
//
// The drawing is built when it is asked for (DrawData, CanvasDrawLists), once per frame: a
// headless run that never asks pays only for what the game can see, the buttons' tints and the
// routing of pointers. Drawing calls that repeat last frame's copy its geometry.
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
    // The mouse wheel turned over a screen point (bottom left, y up); > 0 away from the user.
    void InjectScroll(glm::vec2 screenPoint, float notches);
    // Whether a finger could tap the object now: shown, laid out, and not under another
    // element (one in a scroll view only needs the view uncovered: it can scroll into view).
    bool CouldTap(const Object& object);

    // ---- keyboard focus, inside the shown NavigationScopes
    enum class NavCommand { Next, Previous, Left, Right, Up, Down, Submit };
    // Handled in the next Input, after the pointers. The first move shows the focus where it
    // stands (or at the scope's first control) rather than moving it; Submit presses the
    // focused control and does nothing while no focus is shown. A pointer press hides it. Once
    // shown, the focus follows the screens: when its control goes, it moves to where the
    // screen shown next starts.
    void Navigate(NavCommand command);
    // The control with the shown focus, or null.
    Selectable* Focused() const;
    // A focus is shown on a control, or Submit pressed one in this frame: the submit key is
    // the focus's, not a shortcut's.
    bool FocusTakesSubmit() const { return submitTaken_ || Focused(); }
    // Shows the focus on a control (null hides it).
    void SetFocus(Selectable* selectable);
    glm::vec4 focusColor{1.0f, 0.84f, 0.25f, 1.0f};
    float focusWidth = 7.0f;  // reference pixels of a 1080-high screen

    // ---- drawing
    // Builds the draw lists of the interface as it is now.
    void BuildDrawData();
    // The last frame's drawing (built on the first call after the frame), for the window
    // backend to draw; display size is the screen in pixels.
    ImDrawData* DrawData();
    // Draw lists by canvas, in drawing order (built as DrawData is).
    const std::vector<ImDrawList*>& CanvasDrawLists();

    // Something drawn over every canvas that belongs to no scene (the house advertising, for
    // instance): the painter's units are screen pixels, origin bottom left. It takes no touches.
    using Overlay = std::function<void(UiPainter&)>;
    void AddOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }
    ImGuiContext* Context() const { return context_; }
    ImFontAtlas* FontAtlas() const;
    // Bytes of the font atlas's pixels in memory (its alpha and, once made, its colour copy).
    std::size_t FontAtlasBytes() const;
    const UiFonts& Fonts() const { return *fonts_; }
    using TextureResolver = std::function<UiTextureId(const std::shared_ptr<const Texture>&)>;
    void SetTextureResolver(TextureResolver resolver) { resolver_ = std::move(resolver); }

    // Canvases and selectables announce themselves when enabled.
    void AddCanvas(Canvas* canvas);
    void AddSelectable(Selectable* selectable);
    void AddScrollView(ScrollView* view);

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
        std::uint16_t roles = 0;                     // UiRoles of the object's components
        std::uint32_t firstPart = 0, partCount = 0;  // in parts_
    };
    // A component of a node that drawing calls on, with its roles.
    struct Part {
        Component* component = nullptr;
        std::uint16_t roles = 0;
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

    // A root canvas of the layout and where it sits in the hierarchy (paths_[path, path+depth)).
    struct CanvasEntry {
        Canvas* canvas = nullptr;
        std::uint32_t path = 0;
        std::uint32_t depth = 0;
    };

    void Bind(World& world);
    void ApplyTints();
    void Layout();
    void OrderCanvases();
    std::span<const Part> PartsOf(const Node& node) const;
    // Lays out the tree: the root at `parent` (a canvas), the others inside it.
    void LayoutTree(Object& object, const UiPlacement& parent, bool root, CanvasGroup::Effect group,
                    UiRect clip, int canvas);
    bool HitTest(const Node& node, glm::vec2 point) const;
    Object* RaycastLaidOut(glm::vec2 point) const;
    void Route(const PointerSample& sample);
    void Press(PointerState& p);
    void Move(PointerState& p, glm::vec2 position);
    void Release(PointerState& p, bool cancelled);
    PointerEvent EventFor(const PointerState& p, glm::vec2 delta) const;
    void DrawNode(const Node& node, ImDrawList& list);
    // Keyboard focus (UiFocus.cpp).
    struct Candidate {
        Selectable* selectable = nullptr;
        const Object* scope = nullptr;
        glm::vec2 centre{0.0f};
        float height = 0.0f;
        std::size_t order = 0;  // in drawing order
    };
    void Scroll(glm::vec2 point, float notches);
    bool CouldTapLaidOut(const Object& object) const;
    // What the keys may reach now: the controls of the topmost shown scope, in reading order.
    void FocusCandidates(std::vector<Candidate>& out) const;
    void HandleNavigation(NavCommand command);
    void KeepFocusValid();
    void FocusOn(Selectable* selectable);
    void DrawFocus(ImDrawList& list) const;

    World* world_ = nullptr;
    bool scanned_ = false;
    glm::vec2 screenSize_{1280.0f, 720.0f};
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Selectable>> selectables_;
    std::vector<Ref<ScrollView>> scrollViews_;
    std::vector<Canvas*> ordered_;  // root canvases of the current layout, in drawing order
    std::vector<Node> nodes_;
    // Working lists of the layout, kept so that a steady frame allocates nothing.
    std::vector<CanvasEntry> canvasOrder_;
    std::vector<int> paths_;
    std::vector<Part> parts_;
    std::vector<std::pair<const Canvas*, const Object*>> viewports_;  // of shown scroll views
    std::vector<const Object*> canvasViewports_;                      // of the canvas at hand
    bool drawStale_ = true;       // the world has stepped since the last build
    glm::vec2 drawScreen_{1.0f};  // the screen of the build under way
    std::vector<PointerSample> queue_;
    std::vector<PointerState> pointers_;
    std::vector<std::pair<glm::vec2, float>> scrolls_;
    std::vector<NavCommand> navigation_;
    Ref<Selectable> focus_;
    bool focusShown_ = false;
    bool submitTaken_ = false;

    std::shared_ptr<UiFonts> fonts_;
    ImGuiContext* context_ = nullptr;
    struct DrawState;
    std::unique_ptr<DrawState> draw_;
    std::vector<ImDrawList*> drawn_;
    std::vector<Overlay> overlays_;
    TextureResolver resolver_;
};

}  // namespace furrow
