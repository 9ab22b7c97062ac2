// The interface's keyboard focus and mouse wheel: what the keys may reach, moving the focus in
// reading order and by direction, pressing the focused control, and the ring that shows it.
#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>

#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiRoles.h"
#include "platform/ui/UiSystem.h"

namespace furrow {
namespace {

const Object* ScopeOf(const Object& object) {
    for (const Object* o = &object; o; o = o->Parent())
        if (const auto* s = o->GetComponent<NavigationScope>(); s && s->IsActiveAndEnabled())
            return o;
    return nullptr;
}

glm::vec2 DirectionOf(UiSystem::NavCommand c) {
    switch (c) {
        case UiSystem::NavCommand::Left:
            return {-1.0f, 0.0f};
        case UiSystem::NavCommand::Right:
            return {1.0f, 0.0f};
        case UiSystem::NavCommand::Up:
            return {0.0f, 1.0f};
        case UiSystem::NavCommand::Down:
            return {0.0f, -1.0f};
        default:
            return {0.0f, 0.0f};
    }
}

}  // namespace

void UiSystem::InjectScroll(glm::vec2 screenPoint, float notches) {
    if (notches != 0.0f && std::isfinite(notches)) scrolls_.push_back({screenPoint, notches});
}

void UiSystem::Scroll(glm::vec2 point, float notches) {
    Layout();
    Object* hit = RaycastLaidOut(point);
    if (!hit) return;
    Object* target = nullptr;
    for (Object* o = hit; o && !target; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<IScrollHandler*>(c.get())) target = o;
    if (!target) return;
    PointerEvent ev;
    ev.position = ev.pressPosition = point;
    for (const auto& c : target->Components())
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<IScrollHandler*>(c.get())) h->OnScroll(ev, notches);
}

bool UiSystem::CouldTap(const Object& object) {
    if (!world_) return false;
    Layout();
    return CouldTapLaidOut(object);
}

bool UiSystem::CouldTapLaidOut(const Object& object) const {
    if (!object.ActiveInHierarchy()) return false;
    const auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return false;
    const glm::vec2 screen = ScreenSize();
    glm::vec2 at = rt->ScreenRect(screen).Center();
    // Out of a list's view, a control is reached by scrolling: the view must be uncovered.
    const Object* view = nullptr;
    for (const auto& [canvas, viewport] : viewports_)
        if (object.IsChildOf(viewport))
            if (const auto* vr = viewport->GetComponent<RectTransform>()) {
                const UiRect r = vr->ScreenRect(screen);
                at = glm::clamp(at, r.min + 1.0f, glm::max(r.min + 1.0f, r.max - 1.0f));
                view = viewport;
                break;
            }
    const Object* hit = RaycastLaidOut(at);
    if (!hit) return false;
    if (hit == &object || hit->IsChildOf(&object)) return true;
    return view && (hit == view || hit->IsChildOf(view));
}

void UiSystem::FocusCandidates(std::vector<Candidate>& out) const {
    out.clear();
    const glm::vec2 screen = ScreenSize();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (!(n.roles & UiRoles::kSelectable) || !n.group.interactable) continue;
        for (const Part& p : PartsOf(n)) {
            if (!(p.roles & UiRoles::kSelectable) || !p.component->IsActiveAndEnabled()) continue;
            auto* s = static_cast<Selectable*>(p.component);
            if (!s->IsInteractable()) continue;
            const Object* scope = ScopeOf(*n.object);
            if (!scope || !CouldTapLaidOut(*n.object)) continue;
            const auto* rt = n.object->GetComponent<RectTransform>();
            const UiRect r = rt ? rt->ScreenRect(screen) : UiRect{};
            out.push_back({s, scope, r.Center(), r.Size().y, i});
            break;  // one control per object
        }
    }
    if (out.empty()) return;
    // The scope drawn on top (a pop-up over its screen) has the keys.
    const Object* top = std::max_element(out.begin(), out.end(), [](const auto& a, const auto& b) {
                            return a.order < b.order;
                        })->scope;
    std::erase_if(out, [&](const Candidate& c) { return c.scope != top; });
    // Reading order: rows from the top, each from the left. A row holds the controls whose
    // centres lie within half a control's height of its first one.
    std::sort(out.begin(), out.end(),
              [](const Candidate& a, const Candidate& b) { return a.centre.y > b.centre.y; });
    std::size_t rowStart = 0;
    for (std::size_t i = 1; i <= out.size(); ++i) {
        const bool newRow =
            i == out.size() || out[rowStart].centre.y - out[i].centre.y >
                                   0.5f * std::min(out[rowStart].height, out[i].height);
        if (!newRow) continue;
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(rowStart),
                  out.begin() + static_cast<std::ptrdiff_t>(i),
                  [](const Candidate& a, const Candidate& b) { return a.centre.x < b.centre.x; });
        rowStart = i;
    }
}

void UiSystem::Navigate(NavCommand command) {
    navigation_.push_back(command);
}

Selectable* UiSystem::Focused() const {
    return focusShown_ ? focus_.Get() : nullptr;
}

void UiSystem::SetFocus(Selectable* selectable) {
    focus_ = selectable;
    focusShown_ = selectable != nullptr;
    if (selectable) FocusOn(selectable);
}

// A newly focused control inside a list is scrolled into view.
void UiSystem::FocusOn(Selectable* selectable) {
    focus_ = selectable;
    for (const auto& ref : scrollViews_)
        if (ScrollView* v = ref.Get(); v && v->IsActiveAndEnabled() && v->content &&
                                       selectable->GetObject().IsChildOf(&v->content->GetObject()))
            v->ScrollIntoView(selectable->GetObject());
}

void UiSystem::KeepFocusValid() {
    if (!world_) return;
    Layout();
    std::vector<Candidate> candidates;
    FocusCandidates(candidates);
    Selectable* now = focus_.Get();
    if (now && std::any_of(candidates.begin(), candidates.end(),
                           [&](const Candidate& c) { return c.selectable == now; }))
        return;
    // The focused control went (its screen was switched away): the focus moves to where the
    // screen shown now starts, and stays shown.
    if (candidates.empty()) {
        focus_.Reset();
        return;
    }
    Selectable* first = candidates.front().selectable;
    if (const auto* scope = candidates.front().scope->GetComponent<NavigationScope>())
        for (const Ref<Selectable>& want : scope->firstSelected)
            if (std::any_of(candidates.begin(), candidates.end(),
                            [&](const Candidate& c) { return c.selectable == want.Get(); })) {
                first = want.Get();
                break;
            }
    FocusOn(first);
}

void UiSystem::HandleNavigation(NavCommand command) {
    if (!world_) return;
    if (command == NavCommand::Submit) {
        if (!focusShown_) return;
        KeepFocusValid();
        if (Selectable* s = focus_.Get()) {
            submitTaken_ = true;
            s->OnSubmit();
        }
        return;
    }
    if (!focusShown_) {
        // The first key only shows where the focus stands, if a shown scope has a control.
        focusShown_ = true;
        KeepFocusValid();
        if (!focus_) focusShown_ = false;
        return;
    }
    KeepFocusValid();
    Selectable* now = focus_.Get();
    if (!now) return;
    std::vector<Candidate> candidates;
    FocusCandidates(candidates);
    const auto at = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const Candidate& c) { return c.selectable == now; });
    if (at == candidates.end()) return;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(candidates.size());
    const std::ptrdiff_t index = at - candidates.begin();
    if (command == NavCommand::Next || command == NavCommand::Previous) {
        const std::ptrdiff_t step = command == NavCommand::Next ? 1 : -1;
        FocusOn(candidates[static_cast<std::size_t>((index + step + count) % count)].selectable);
        return;
    }
    const glm::vec2 dir = DirectionOf(command);
    if (now->OnMoveKey(dir)) return;
    // The nearest control that way, an aligned one before one off to the side.
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : candidates) {
        if (c.selectable == now) continue;
        const glm::vec2 d = c.centre - at->centre;
        const float along = glm::dot(d, dir);
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Within about 60 degrees of the key's way: up from a row is not its neighbour.
        if (along <= 1.0f || along < 0.5f * across) continue;
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (best) FocusOn(best->selectable);
}

void UiSystem::DrawFocus(ImDrawList& list) const {
    const Selectable* s = Focused();
    if (!s) return;
    const glm::vec2 screen = drawScreen_;
    const float u = screen.y / 1080.0f;
    UiRect r;
    float radius = 0.0f;
    bool found = false;
    for (const Node& n : nodes_)
        if (n.object == &s->GetObject()) {
            r = n.placement.toScreen.Bounds(n.placement.rect);
            const float scale = glm::length(n.placement.toScreen.linear * glm::vec2(1.0f, 0.0f));
            const Graphic* g = s->targetGraphic
                                   ? s->targetGraphic.Get()
                                   : UiRoles::First<Graphic>(*n.object, UiRoles::kGraphic);
            if (const auto* image = dynamic_cast<const UiImage*>(g))
                radius = image->cornerRadius * scale;
            found = true;
            break;
        }
    if (!found) return;
    const float width = std::max(2.0f, focusWidth * u);
    const float pad = width * 1.5f;
    // ImGui's y runs down.
    const ImVec2 a(r.min.x - pad, screen.y - r.max.y - pad);
    const ImVec2 b(r.max.x + pad, screen.y - r.min.y + pad);
    auto colour = [](glm::vec4 c) {
        return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
    };
    // A dark edge under the ring keeps it seen on light buttons and dark panels alike.
    list.AddRect(a, b, colour({0.0f, 0.0f, 0.0f, 0.55f}), radius + pad, 0, width * 2.0f);
    list.AddRect(a, b, colour(focusColor), radius + pad, 0, width);
}

}  // namespace furrow
