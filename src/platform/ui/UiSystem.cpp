/*
 * Turns a world's component trees into a flat list of placed nodes, then uses that list both to
 * find what a pointer touches and to emit ImGui draw lists. Layout rebuilds nodes_ and parts_ from
 * nothing; drawing reads them forwards and hit testing backwards, so what is drawn last is hit
 * first. Input passes queued samples through Route to Press, Move and Release, whose handlers may
 * change the tree, so hit tests follow a fresh Layout. Present marks the drawing stale, and
 * DrawData or CanvasDrawLists builds it on demand. Without a world from Bind, Layout yields no
 * nodes.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/device/Screen.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiDrawCache.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiRoles.h"

namespace furrow {

static_assert(std::is_same_v<ImTextureID, UiTextureId>, "texture ids travel as they are");

// The draw lists keep a pointer to `shared`, so it is declared before them and, members being
// destroyed in reverse, outlives them.
struct UiSystem::DrawState {
    ImDrawListSharedData shared;
    std::vector<std::unique_ptr<ImDrawList>> lists;  // by canvas of the layout
    // data.CmdLists points into this vector's buffer, so it must stay untouched between builds.
    std::vector<ImDrawList*> nonEmpty;
    ImDrawData data;
    UiDrawCache cache;
};

namespace {

constexpr glm::vec2 kDefaultScreen{1280.0f, 720.0f};
// Components a frame's drawing calls on.
constexpr std::uint16_t kDrawnRoles =
    UiRoles::kGraphic | UiRoles::kDrawHandler | UiRoles::kSelectable;

// The nearest object at or above `from` with an active handler of kind I.
template <class I>
Object* FindHandler(Object* from) {
    // The search starts at `from` itself and climbs, so a label inside a button resolves to the
    // button. A null `from` gives null.
    for (Object* o = from; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
    return nullptr;
}

// Calls fn on every active handler of kind I on the object; handlers may change the tree.
template <class I, class Fn>
void Dispatch(Object* target, Fn&& fn) {
    if (!target) return;
    // Weak references are gathered before the first call: a handler may destroy components or
    // reorder the object's list, which would break a loop over Components() itself.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target->Components())
        if (dynamic_cast<I*>(c.get())) handlers.emplace_back(c.get());
    for (const auto& r : handlers) {
        Component* c = r.Get();
        // Checked just before each call, so a handler that an earlier one destroyed or disabled is
        // skipped.
        if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<I*>(c));
    }
}

// The role test comes first because it makes the static_cast to Graphic valid.
bool HasRaycastGraphic(const Object& object) {
    for (const auto& c : object.Components())
        if (UiRoles::Of(*c) & UiRoles::kGraphic)
            if (static_cast<const Graphic*>(c.get())->raycastTarget && c->IsActiveAndEnabled())
                return true;
    return false;
}

}  // namespace

UiSystem::UiSystem(const std::filesystem::path& assetsRoot)
    : fonts_(UiFonts::Shared(assetsRoot)), draw_(std::make_unique<DrawState>()) {
    // CreateContext can change the current context, so the one that was current is put back at the
    // end. If there was none, this one stays current.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext(fonts_->Atlas());
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().IniFilename = nullptr;  // the context only carries the backend; no settings
    ImGui::GetIO().LogFilename = nullptr;
    ImGui::SetCurrentContext(previous ? previous : context_);
    if (!fonts_->Problem().empty()) Log::Warning(fonts_->Problem());
}

UiSystem::~UiSystem() {
    // Order matters: drawn_ holds plain pointers into the lists that draw_ owns, so it is emptied
    // first. The fonts_ member is released after this body, which keeps the shared atlas alive
    // while the context that refers to it is destroyed.
    drawn_.clear();
    draw_.reset();
    ImGui::DestroyContext(context_);
}

// ---------------------------------------------------------------- screen

glm::vec2 UiSystem::ScreenSizeOf(const World& world) {
    // Sizes are raised to at least 1, so a Screen reporting 0 x 0 gives 1 x 1 and later divisions
    // or clip rectangles don't meet a zero extent.
    if (const Screen* screen = world.GetSystem<Screen>())
        return {static_cast<float>(std::max(1, screen->Width())),
                static_cast<float>(std::max(1, screen->Height()))};
    if (const UiSystem* ui = world.GetSystem<UiSystem>()) return ui->screenSize_;
    return kDefaultScreen;
}

glm::vec2 UiSystem::ScreenSize() const {
    return world_ ? ScreenSizeOf(*world_) : screenSize_;
}

void UiSystem::SetScreenSize(glm::vec2 pixels) {
    screenSize_ = glm::max(pixels, glm::vec2(1.0f));
}

float UiSystem::DragThresholdPixels() const {
    // With the default of 10, a 720-high screen gives 10 * 720 / 1080 = 6.7 pixels. A 90-high one
    // would give 0.83, which is raised to 1.
    return std::max(1.0f, dragThreshold * ScreenSize().y / 1080.0f);
}

// ---------------------------------------------------------------- layout

void UiSystem::AddCanvas(Canvas* canvas) {
    // Enabling a canvas again announces it again; without this check it would be laid out and
    // drawn twice.
    for (const auto& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void UiSystem::AddScrollView(ScrollView* view) {
    for (const auto& v : scrollViews_)
        if (v.Get() == view) return;
    scrollViews_.emplace_back(view);
}

void UiSystem::AddSelectable(Selectable* selectable) {
    for (const auto& s : selectables_)
        if (s.Get() == selectable) return;
    selectables_.emplace_back(selectable);
}

void UiSystem::Bind(World& world) {
    // The world pointer is refreshed on every call, while the scan below runs once.
    world_ = &world;
    if (scanned_) return;
    // Canvases and selectables enabled before this system joined the world did not announce
    // themselves.
    scanned_ = true;
    world.ForEachObject([this](Object& o) {
        // Canvases are taken even when inactive, since OrderCanvases filters them each time.
        // Selectables and scroll views are taken only when active.
        for (Canvas* c : o.GetComponents<Canvas>()) AddCanvas(c);
        for (Selectable* s : o.GetComponents<Selectable>())
            if (s->IsActiveAndEnabled()) AddSelectable(s);
        for (ScrollView* v : o.GetComponents<ScrollView>())
            if (v->IsActiveAndEnabled()) AddScrollView(v);
    });
}

void UiSystem::ApplyTints() {
    // Dead references go first, because the loop below uses the pointer without a null test.
    std::erase_if(selectables_, [](const Ref<Selectable>& s) { return !s; });
    for (const auto& ref : selectables_)
        if (Selectable* s = ref.Get(); s->IsActiveAndEnabled()) s->ApplyTint();
}

// Gives each root canvas a path of sibling indices from the scene root down, then sorts by it. The
// paths share one flat vector, and entries hold offsets rather than pointers because paths_ may
// reallocate while it grows. Expects Layout to have removed dead canvases and checked world_.
void UiSystem::OrderCanvases() {
    const auto& roots = world_->ActiveScene().roots;
    canvasOrder_.clear();
    paths_.clear();
    for (const auto& ref : canvases_) {
        Canvas* c = ref.Get();
        // A nested canvas gets no entry of its own: LayoutTree reaches it as part of its root
        // canvas's tree.
        if (!c->IsActiveAndEnabled() || Canvas::RootOf(c->GetObject()) != c) continue;
        CanvasEntry e{c, static_cast<std::uint32_t>(paths_.size()), 0};
        for (const Object* o = &c->GetObject(); o; o = o->Parent()) {
            if (o->Parent()) {
                paths_.push_back(o->SiblingIndex());
                continue;
            }
            // Stays at 1048576 when the topmost object is not among the active scene's roots,
            // which sorts it behind them.
            int index = 1 << 20;  // surviving objects come after the scene's
            for (std::size_t i = 0; i < roots.size(); ++i)
                if (roots[i].get() == o) index = static_cast<int>(i);
            paths_.push_back(index);
        }
        e.depth = static_cast<std::uint32_t>(paths_.size()) - e.path;
        // The climb collected indices from the canvas upwards, but comparison must start at the
        // top. A canvas that is child 3 of root 1 pushes 3, 1 and is stored as 1, 3.
        std::reverse(paths_.begin() + e.path, paths_.end());
        canvasOrder_.push_back(e);
    }
    // Sort order first, then hierarchy position; an insertion sort keeps equal ones in place
    // and needs no buffer (there are a handful of canvases).
    auto before = [&](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder)
            return a.canvas->sortOrder < b.canvas->sortOrder;
        const int* pa = paths_.data() + a.path;
        const int* pb = paths_.data() + b.path;
        // The first differing index decides, so with equal sort orders path 0, 5 comes before path
        // 1, 2.
        return std::lexicographical_compare(pa, pa + a.depth, pb, pb + b.depth);
    };
    for (std::size_t i = 1; i < canvasOrder_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(canvasOrder_[j], canvasOrder_[j - 1]); --j)
            std::swap(canvasOrder_[j], canvasOrder_[j - 1]);
}

// Nodes and parts hold plain pointers to objects and components, so a layout is good only until
// the tree changes. Callers run it again after handlers have had their turn.
void UiSystem::Layout() {
    nodes_.clear();
    parts_.clear();
    ordered_.clear();
    if (!world_) return;
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::erase_if(scrollViews_, [](const Ref<ScrollView>& v) { return !v; });
    OrderCanvases();
    // The windows of the scroll views shown, with the canvas each is drawn in.
    viewports_.clear();
    for (const auto& ref : scrollViews_)
        if (const ScrollView* v = ref.Get(); v->IsActiveAndEnabled())
            if (const Canvas* c = Canvas::RootOf(v->GetObject()))
                viewports_.push_back({c, v->ViewportObject()});
    const glm::vec2 screen = ScreenSize();
    for (const CanvasEntry& e : canvasOrder_) {
        Object& root = e.canvas->GetObject();
        canvasViewports_.clear();
        for (const auto& [c, viewport] : viewports_)
            if (c == e.canvas) canvasViewports_.push_back(viewport);
        CanvasGroup::Effect above;
        // A root canvas can sit under ordinary objects whose canvas groups still count, though
        // LayoutTree never visits them. Their combined effect is fetched here.
        if (root.Parent()) above = CanvasGroup::Of(*root.Parent());
        // The position in ordered_ is stored in every node of this canvas, and BuildDrawData uses
        // it to index drawn_.
        const int index = static_cast<int>(ordered_.size());
        ordered_.push_back(e.canvas);
        LayoutTree(root, PlaceOnScreen(root, screen), true, above, UiRect{glm::vec2(0.0f), screen},
                   index);
    }
}

// Walks the tree parent first and siblings in order, which is the drawing order. `group` and
// `clip` are passed by value, so changes made for one object reach its descendants but not its
// siblings.
void UiSystem::LayoutTree(Object& object, const UiPlacement& parent, bool root,
                          CanvasGroup::Effect group, UiRect clip, int canvas) {
    // An inactive object drops its whole subtree from both drawing and hit testing.
    if (!object.ActiveInHierarchy()) return;
    // One look at the components: what they are, the rect, and the groups' say.
    std::uint16_t roles = 0;
    const RectTransform* rect = nullptr;
    bool reset = false;
    CanvasGroup::Effect own;
    // All of this object's parts are pushed before the recursion adds any others, so a start and a
    // count describe them.
    const auto firstPart = static_cast<std::uint32_t>(parts_.size());
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        const std::uint16_t r = UiRoles::Of(*c);
        roles |= r;
        if (r & kDrawnRoles) parts_.push_back({c.get(), r});
        if ((r & UiRoles::kRectTransform) && !rect)
            rect = static_cast<const RectTransform*>(c.get());
        if ((r & UiRoles::kCanvasGroup) && c->Enabled()) {
            const auto& g = *static_cast<const CanvasGroup*>(c.get());
            // One enabled group that ignores its parents is enough to cut off what was inherited,
            // whatever the object's other groups say.
            reset = reset || g.ignoreParentGroups;
            own.alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
            own.interactable = own.interactable && g.interactable;
            own.blocksRaycasts = own.blocksRaycasts && g.blocksRaycasts;
        }
    }
    // The reset must precede the multiplication. An inherited alpha of 0.5 and an own alpha of 0.8
    // give 0.4, or 0.8 when parent groups are ignored.
    if (reset) group = {};
    group.alpha *= own.alpha;
    group.interactable = group.interactable && own.interactable;
    group.blocksRaycasts = group.blocksRaycasts && own.blocksRaycasts;
    // For the root, `parent` is already its own placement, worked out by PlaceOnScreen.
    const UiPlacement placement = root ? parent : PlaceChild(object, rect, parent);
    // The node takes the clip as it came in. A viewport narrows it just below, so its window cuts
    // its children and not itself.
    nodes_.push_back({&object, placement, group, clip, canvas, roles, firstPart,
                      static_cast<std::uint32_t>(parts_.size()) - firstPart});
    if (std::find(canvasViewports_.begin(), canvasViewports_.end(), &object) !=
        canvasViewports_.end())
        clip = clip.Intersect(placement.toScreen.Bounds(placement.rect));
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        LayoutTree(*object.Child(i), placement, false, group, clip, canvas);
}

bool UiSystem::HitTest(const Node& node, glm::vec2 point) const {
    // The clip is in screen pixels, the rect in the element's own space. A transform that can't be
    // inverted, such as a zero scale, can't map the point back and counts as a miss.
    if (!node.clip.Contains(point) || !node.placement.toScreen.Invertible()) return false;
    return node.placement.rect.Contains(node.placement.toScreen.Inverse().Apply(point));
}

Object* UiSystem::RaycastLaidOut(glm::vec2 point) const {
    // An object that lacks a raycast graphic, or whose group doesn't block raycasts, lets the
    // point through to what lies beneath it.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
        if (it->group.blocksRaycasts && HasRaycastGraphic(*it->object) && HitTest(*it, point))
            return it->object;
    return nullptr;
}

Object* UiSystem::Raycast(glm::vec2 screenPoint) {
    Layout();
    return RaycastLaidOut(screenPoint);
}

// ---------------------------------------------------------------- pointers

void UiSystem::InjectPointer(const PointerSample& sample) {
    queue_.push_back(sample);
}

int UiSystem::PressedPointerCount() const {
    return static_cast<int>(pointers_.size());
}

void UiSystem::Input(World& world) {
    Bind(world);
    submitTaken_ = false;
    // Handlers may inject more samples; those run in this frame too, up to a limit.
    for (int round = 0; round < 8 && !queue_.empty(); ++round) {
        // The queue is swapped out because handlers may push to it during the loop. Samples left
        // after the eighth round wait for the next Input.
        std::vector<PointerSample> samples;
        samples.swap(queue_);
        for (const PointerSample& s : samples) Route(s);
    }
    if (!scrolls_.empty()) {
        std::vector<std::pair<glm::vec2, float>> scrolls;
        scrolls.swap(scrolls_);
        for (const auto& [point, notches] : scrolls) Scroll(point, notches);
    }
    if (!navigation_.empty()) {
        std::vector<NavCommand> commands;
        commands.swap(navigation_);
        // Commands run after pointers and scrolling, so they act on the tree those left behind.
        for (NavCommand c : commands) HandleNavigation(c);
    } else if (focusShown_) {
        KeepFocusValid();
    }
}

PointerEvent UiSystem::EventFor(const PointerState& p, glm::vec2 delta) const {
    return {p.id, p.position, delta, p.pressPosition};
}

// Keeps one PointerState per held id. Handlers run on a copy, not on an element of pointers_, so
// changes to the vector can't leave them with a dangling reference. A move or up for an id that
// isn't held is ignored.
void UiSystem::Route(const PointerSample& sample) {
    auto find = [&] {
        return std::find_if(pointers_.begin(), pointers_.end(),
                            [&](const PointerState& p) { return p.id == sample.id; });
    };
    switch (sample.phase) {
        case PointerSample::Phase::Down: {
            if (auto it = find(); it != pointers_.end()) {
                // Its up never came; end that press before starting the new one.
                PointerState old = *it;
                pointers_.erase(it);
                // Ending it as cancelled sends the up and any end of drag, but no click.
                Release(old, true);
            }
            PointerState p;
            p.id = sample.id;
            p.position = p.pressPosition = sample.position;
            // The pointer joins pointers_ only after its down handlers have run, so
            // PressedPointerCount doesn't include it during them.
            Press(p);
            pointers_.push_back(p);
            break;
        }
        case PointerSample::Phase::Move:
            if (auto it = find(); it != pointers_.end()) {
                PointerState p = *it;
                Move(p, sample.position);
                // Looked up again because handlers ran in between; the copy is written back only
                // if the pointer is still held.
                if (auto again = find(); again != pointers_.end()) *again = p;
            }
            break;
        case PointerSample::Phase::Up:
        case PointerSample::Phase::Cancel:
            if (auto it = find(); it != pointers_.end()) {
                PointerState p = *it;
                // Removed before the handlers run, so they no longer see this pointer counted as
                // pressed.
                pointers_.erase(it);
                // The last stretch of movement is applied before the release. An up far from the
                // press with no move in between thus still becomes a drag and not a click.
                Move(p, sample.position);
                Release(p, sample.phase == PointerSample::Phase::Cancel);
            }
            break;
    }
}

void UiSystem::Press(PointerState& p) {
    focusShown_ = false;  // a finger or the mouse is at work: no ring for the keyboard
    Layout();
    Object* hit = RaycastLaidOut(p.position);
    // Press and drag targets are sought separately from the same hit. For a button in a scrolling
    // list they can be the button and the list, a conflict Move settles once dragging starts.
    Object* press = FindHandler<IPointerHandler>(hit);
    Object* drag = FindHandler<IDragHandler>(hit);
    p.press = press;
    p.drag = drag;
    p.dragging = false;
    p.eligibleForClick = true;
    p.noThreshold = false;
    // One handler that declines the threshold is enough to switch it off for this press.
    Dispatch<IDragHandler>(
        drag, [&](IDragHandler& h) { p.noThreshold = p.noThreshold || !h.UseDragThreshold(); });
    const PointerEvent ev = EventFor(p, glm::vec2(0.0f));
    Dispatch<IPointerHandler>(press, [&](IPointerHandler& h) { h.OnPointerDown(ev); });
}

void UiSystem::Move(PointerState& p, glm::vec2 position) {
    const glm::vec2 delta = position - p.position;
    // Without movement nothing happens, so even a press with no threshold starts its drag on the
    // first real move.
    if (delta == glm::vec2(0.0f)) return;
    p.position = position;
    // The threshold is measured from the press point, delta from the last sample. With a threshold
    // of 10, moves from x 100 to 106 and then 111 start the drag on the second, at distance 11
    // with a delta of 5.
    if (!p.dragging && p.drag &&
        (p.noThreshold || glm::length(position - p.pressPosition) >= DragThresholdPixels())) {
        p.dragging = true;
        p.eligibleForClick = false;
        const PointerEvent ev = EventFor(p, delta);
        // A drag taken over by another object (a list under a button) ends the press.
        if (p.press && p.press.Get() != p.drag.Get()) {
            Dispatch<IPointerHandler>(p.press.Get(),
                                      [&](IPointerHandler& h) { h.OnPointerUp(ev); });
            // Cleared so that Release doesn't send a second up to the same object.
            p.press.Reset();
        }
        Dispatch<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnBeginDrag(ev); });
    }
    // Not an else: the move that begins a drag also delivers its first OnDrag, with the same
    // delta.
    if (p.dragging) {
        const PointerEvent ev = EventFor(p, delta);
        Dispatch<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(ev); });
    }
}

void UiSystem::Release(PointerState& p, bool cancelled) {
    const PointerEvent ev = EventFor(p, glm::vec2(0.0f));
    Object* over = nullptr;
    // The target under the pointer is found before OnPointerUp, which may move or hide things. A
    // press that turned into a drag is no longer eligible and skips the layout.
    if (!cancelled && p.eligibleForClick && p.press) {
        Layout();
        over = FindHandler<IPointerHandler>(RaycastLaidOut(p.position));
    }
    if (Object* press = p.press.Get()) {
        Dispatch<IPointerHandler>(press, [&](IPointerHandler& h) { h.OnPointerUp(ev); });
        // Tests p.press again because the up handler may have destroyed the object, leaving
        // `press` dangling. The click needs the pointer to be over the same handler object that
        // got the down.
        if (over == press && p.press)
            Dispatch<IPointerHandler>(press, [&](IPointerHandler& h) { h.OnPointerClick(ev); });
    }
    if (p.dragging) Dispatch<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnEndDrag(ev); });
}

// ---------------------------------------------------------------- drawing

void UiSystem::Present(World& world) {
    Bind(world);
    ApplyTints();
    drawStale_ = true;
}

ImDrawData* UiSystem::DrawData() {
    if (drawStale_) BuildDrawData();
    return &draw_->data;
}

const std::vector<ImDrawList*>& UiSystem::CanvasDrawLists() {
    if (drawStale_) BuildDrawData();
    return drawn_;
}

ImFontAtlas* UiSystem::FontAtlas() const {
    return fonts_->Atlas();
}

std::size_t UiSystem::FontAtlasBytes() const {
    const ImFontAtlas* atlas = fonts_->Atlas();
    const auto texels =
        static_cast<std::size_t>(atlas->TexWidth) * static_cast<std::size_t>(atlas->TexHeight);
    // A 1024 x 1024 atlas takes 1 MiB for alpha and 4 MiB more once the colour copy exists.
    return (atlas->TexPixelsAlpha8 ? texels : 0) + (atlas->TexPixelsRGBA32 ? 4 * texels : 0);
}

void UiSystem::BuildDrawData() {
    // Cleared first, so a draw handler that asks for DrawData during the build doesn't start
    // another one.
    drawStale_ = false;
    DrawState& d = *draw_;
    drawn_.clear();
    d.nonEmpty.clear();
    d.data.Clear();
    d.cache.BeginFrame();
    Layout();
    // In drawing order, so that of two controls tinting one graphic the later one shows.
    for (const Node& n : nodes_)
        if (n.roles & UiRoles::kSelectable)
            for (const Part& p : PartsOf(n))
                if ((p.roles & UiRoles::kSelectable) && p.component->IsActiveAndEnabled())
                    static_cast<Selectable*>(p.component)->ApplyTint();

    const glm::vec2 screen = ScreenSize();
    drawScreen_ = screen;
    ImFontAtlas* atlas = fonts_->Atlas();
    // These lists live outside an ImGui frame, so the shared data that ImGui would fill in is set
    // here. It must precede the resets below, which read the initial flags and the full-screen
    // clip from it.
    d.shared.TexUvWhitePixel = atlas->TexUvWhitePixel;
    d.shared.TexUvLines = atlas->TexUvLines;
    d.shared.Font = const_cast<ImFont*>(fonts_->Pick(false, 20.0f));
    d.shared.FontSize = d.shared.Font->FontSize;
    d.shared.CurveTessellationTol = 1.25f;
    d.shared.SetCircleTessellationMaxError(0.30f);
    d.shared.ClipRectFullscreen = ImVec4(0.0f, 0.0f, screen.x, screen.y);
    d.shared.InitialFlags = ImDrawListFlags_AntiAliasedLines |
                            ImDrawListFlags_AntiAliasedLinesUseTex |
                            ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;

    // One list per canvas, then one for the focus and the overlays.
    const bool drawFocus = focusShown_ && Focused();
    // Two canvases need 2 lists, or 3 with a focus ring or an overlay. Lists are kept between
    // builds, so their buffers get reused.
    const std::size_t listCount = ordered_.size() + (overlays_.empty() && !drawFocus ? 0 : 1);
    while (d.lists.size() < listCount) d.lists.push_back(std::make_unique<ImDrawList>(&d.shared));
    for (std::size_t i = 0; i < listCount; ++i) {
        ImDrawList* list = d.lists[i].get();
        list->_ResetForNewFrame();
        list->PushTextureID(atlas->TexID);
        list->PushClipRectFullScreen();
        // The extra list is left out of drawn_, so CanvasDrawLists reports canvases alone while
        // DrawData includes it.
        if (i < ordered_.size()) drawn_.push_back(list);
    }
    // No node has canvas -1, so the first one always sets its clip.
    int canvas = -1;
    UiRect clip;
    for (const Node& n : nodes_) {
        ImDrawList* list = drawn_[n.canvas];
        // Neighbours with the same clip share it, which spares needless draw commands. Popping
        // before pushing replaces the current clip instead of stacking another on it.
        if (n.canvas != canvas || !(n.clip == clip)) {
            canvas = n.canvas;
            clip = n.clip;
            list->PopClipRect();
            // The layout has y pointing up, ImGui has it down, so top and bottom swap. On a
            // 720-high screen a clip from y 100 to 300 becomes 420 to 620.
            list->PushClipRect(ImVec2(clip.min.x, screen.y - clip.max.y),
                               ImVec2(clip.max.x, screen.y - clip.min.y));
        }
        DrawNode(n, *list);
    }
    ImDrawList* overlayList =
        listCount > ordered_.size() ? d.lists[ordered_.size()].get() : nullptr;
    // The focus ring goes in first, so overlays cover it.
    if (overlayList && drawFocus) DrawFocus(*overlayList);
    if (overlayList && !overlays_.empty()) {
        ImDrawList* list = overlayList;
        UiPainter::Target target;
        target.list = list;
        target.fonts = fonts_.get();
        target.screenHeight = screen.y;
        target.fontTexture = atlas->TexID;
        target.resolve = resolver_ ? &resolver_ : nullptr;
        target.cache = &d.cache;
        UiPlacement whole;
        whole.rect = UiRect{{0.0f, 0.0f}, screen};
        UiPainter painter(target, whole, 1.0f);
        for (const Overlay& overlay : overlays_) overlay(painter);
    }
    auto finish = [&](ImDrawList* list) {
        // Drops the trailing command if nothing was drawn with it. A list left with no commands is
        // omitted from the frame's data but stays in drawn_.
        list->_PopUnusedDrawCmd();
        if (list->CmdBuffer.Size == 0) return;
        d.nonEmpty.push_back(list);
        d.data.TotalVtxCount += list->VtxBuffer.Size;
        d.data.TotalIdxCount += list->IdxBuffer.Size;
    };
    for (ImDrawList* list : drawn_) finish(list);
    if (overlayList) finish(overlayList);
    d.data.Valid = true;
    // Taken after the last push_back, since growing the vector would move its buffer.
    d.data.CmdLists = d.nonEmpty.data();
    d.data.CmdListsCount = static_cast<int>(d.nonEmpty.size());
    d.data.DisplayPos = ImVec2(0.0f, 0.0f);
    d.data.DisplaySize = ImVec2(screen.x, screen.y);
    d.data.FramebufferScale = ImVec2(1.0f, 1.0f);
}

// The span points into parts_ and is invalid after the next Layout.
std::span<const UiSystem::Part> UiSystem::PartsOf(const Node& node) const {
    return {parts_.data() + node.firstPart, node.partCount};
}

void UiSystem::DrawNode(const Node& node, ImDrawList& list) {
    // A node with nothing but a selectable has parts yet draws nothing, so it needs no painter.
    if (!(node.roles & (UiRoles::kGraphic | UiRoles::kDrawHandler))) return;
    UiPainter::Target target;
    target.list = &list;
    target.fonts = fonts_.get();
    target.screenHeight = drawScreen_.y;
    target.fontTexture = fonts_->Atlas()->TexID;
    target.resolve = resolver_ ? &resolver_ : nullptr;
    target.cache = &draw_->cache;
    UiPainter painter(target, node.placement, node.group.alpha);
    // The object's graphics first, then what its draw handlers add over them.
    const std::span<const Part> parts = PartsOf(node);
    for (const Part& p : parts)
        if ((p.roles & UiRoles::kGraphic) && p.component->IsActiveAndEnabled())
            static_cast<Graphic*>(p.component)->Draw(painter);
    // A second pass, not a branch in the first, so a handler listed before a graphic still draws
    // over it.
    if (!(node.roles & UiRoles::kDrawHandler)) return;
    for (const Part& p : parts)
        if ((p.roles & UiRoles::kDrawHandler) && p.component->IsActiveAndEnabled())
            dynamic_cast<IUiDrawHandler*>(p.component)->OnDrawUi(painter);
}

}  // namespace furrow
