/*
 * Turns anchors, pivots and sizes into placements, each a rect in local units around the pivot
 * plus an affine map to screen pixels. Placement climbs from an object to its root canvas, then
 * composes one child placement per level on the way back down. The getters redo this walk on each
 * call, so they follow a changed parent or screen size. The setters work the same formulas
 * backwards and write only sizeDelta, anchoredPosition or the object's rotation.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRoles.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

UiRect UiRect::Intersect(const UiRect& o) const {
    UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
    // Rects that do not meet collapse to zero size instead of a negative one: x 0..10 with 20..30
    // gives min 20 and max 10, and max is then raised to 20.
    r.max = glm::max(r.max, r.min);
    return r;
}

bool UiAffine::Invertible() const {
    return std::abs(glm::determinant(linear)) > 1e-12f;
}

UiAffine UiAffine::Inverse() const {
    const glm::mat2 inv = glm::inverse(linear);
    // Solving p = linear * q + offset for q gives inv * p - inv * offset. Callers check
    // Invertible() first, since a zero determinant has no inverse.
    return {inv, -(inv * offset)};
}

UiRect UiAffine::Bounds(const UiRect& local) const {
    // All four corners are mapped because after a turn any of them can be the outermost.
    const glm::vec2 corners[4] = {Apply(local.min), Apply({local.max.x, local.min.y}),
                                  Apply(local.max), Apply({local.min.x, local.max.y})};
    UiRect r{corners[0], corners[0]};
    for (const auto& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

// ---------------------------------------------------------------- placement

namespace {

UiPlacement ScreenPlacement(glm::vec2 screen) {
    return {UiAffine{}, UiRect{glm::vec2(0.0f), screen}};
}

UiPlacement CanvasPlacement(const Canvas& canvas, glm::vec2 screen) {
    const float s = canvas.ScaleFor(screen);
    // Dividing by the scale keeps the canvas rect covering the whole screen: 1920 pixels at scale
    // 2 are 960 units.
    return {UiAffine{glm::mat2(s), glm::vec2(0.0f)}, UiRect{glm::vec2(0.0f), screen / s}};
}

// The part of the object's local rotation and scale that shows on a flat screen.
glm::mat2 TurnAndScale(const Object& object) {
    const glm::vec3 s = object.LocalScale();
    glm::mat3 m = glm::mat3_cast(object.LocalRotation());
    // Scaling the columns applies the scale before the turn. Dropping z afterwards flattens the
    // result, so a tilt about x or y shows as a narrower element.
    m[0] *= s.x;
    m[1] *= s.y;
    return glm::mat2(m[0].x, m[0].y, m[1].x, m[1].y);
}

}  // namespace

UiPlacement PlaceChild(const Object& child, const UiPlacement& parent) {
    return PlaceChild(child, UiRoles::First<RectTransform>(child, UiRoles::kRectTransform), parent);
}

UiPlacement PlaceChild(const Object& child, const RectTransform* rt, const UiPlacement& parent) {
    if (!rt) return parent;
    const glm::vec2 psize = parent.rect.Size();
    const glm::vec2 amin = parent.rect.min + rt->anchorMin * psize;
    const glm::vec2 amax = parent.rect.min + rt->anchorMax * psize;
    // With a parent 400 wide, anchors 0.25 and 0.75 and a sizeDelta of -50, the width is 200 - 50
    // = 150. A sizeDelta more negative than the anchor span gives zero, not a flipped rect.
    const glm::vec2 size = glm::max(amax - amin + rt->sizeDelta, glm::vec2(0.0f));
    // In the same example, with the parent's rect starting at 0, a pivot of 0.5 and a position of
    // 10, the pivot lands at 100 + 100 + 10 = 210 and the rect runs from -75 to 75 around it.
    const glm::vec2 pivotAt = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
    UiPlacement p;
    p.rect = {-rt->pivot * size, (1.0f - rt->pivot) * size};
    p.toScreen = parent.toScreen * UiAffine{TurnAndScale(child), pivotAt};
    return p;
}

namespace {

// From the canvas (or the screen) down to the object, as deep as its hierarchy.
UiPlacement PlaceFrom(const Object* o, const Canvas* canvas, glm::vec2 screenSize) {
    // The walk ends at the root canvas, whose own RectTransform is not consulted, or above the
    // topmost object when there is no canvas.
    if (!o || (canvas && o == &canvas->GetObject()))
        return canvas ? CanvasPlacement(*canvas, screenSize) : ScreenPlacement(screenSize);
    return PlaceChild(*o, PlaceFrom(o->Parent(), canvas, screenSize));
}

}  // namespace

UiPlacement PlaceOnScreen(const Object& object, glm::vec2 screenSize) {
    return PlaceFrom(&object, Canvas::RootOf(object), screenSize);
}

// ---------------------------------------------------------------- RectTransform

void RectTransform::SetOffsetMin(glm::vec2 offsetMin) {
    // Shrinking by d while shifting the pivot by its share keeps the upper right corner still.
    // With pivot 0.5, size 100 and position 0, moving the minimum from -50 to -30 gives size 80
    // and position 10, so the maximum stays at 50.
    const glm::vec2 d = offsetMin - OffsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (1.0f - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 offsetMax) {
    const glm::vec2 d = offsetMax - OffsetMax();
    sizeDelta += d;
    anchoredPosition += d * pivot;
}

void RectTransform::SetLeft(float left) {
    SetOffsetMin({left, OffsetMin().y});
}
void RectTransform::SetBottom(float bottom) {
    SetOffsetMin({OffsetMin().x, bottom});
}
void RectTransform::SetRight(float right) {
    SetOffsetMax({-right, OffsetMax().y});
}
void RectTransform::SetTop(float top) {
    SetOffsetMax({OffsetMax().x, -top});
}

float RectTransform::Rotation() const {
    return GetObject().LocalEulerAngles().z;
}

void RectTransform::SetRotation(float degrees) {
    const glm::vec3 e = GetObject().LocalEulerAngles();
    GetObject().SetLocalEulerAngles({e.x, e.y, degrees});
}

UiRect RectTransform::Rect() const {
    return PlaceOnScreen(GetObject(), UiSystem::ScreenSizeOf(GetWorld())).rect;
}

void RectTransform::SetSize(glm::vec2 size) {
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const Object* parent = GetObject().Parent();
    const Canvas* canvas = Canvas::RootOf(GetObject());
    if (canvas && &canvas->GetObject() == &GetObject()) return;  // the canvas is the screen
    const UiRect prect = parent ? PlaceOnScreen(*parent, screen).rect : UiRect{{0, 0}, screen};
    // The size formula of PlaceChild solved for sizeDelta, so the result holds for the parent's
    // present size; with stretched anchors the element still follows later changes of the parent.
    sizeDelta = size - (anchorMax - anchorMin) * prect.Size();
}

UiRect RectTransform::ScreenRect(glm::vec2 screenSize) const {
    const UiPlacement p = PlaceOnScreen(GetObject(), screenSize);
    return p.toScreen.Bounds(p.rect);
}

UiRect RectTransform::ScreenRect() const {
    return ScreenRect(UiSystem::ScreenSizeOf(GetWorld()));
}

UiAffine RectTransform::LocalToScreen(glm::vec2 screenSize) const {
    return PlaceOnScreen(GetObject(), screenSize).toScreen;
}

glm::vec2 RectTransform::ScreenPosition() const {
    return LocalToScreen(UiSystem::ScreenSizeOf(GetWorld())).offset;
}

void RectTransform::SetScreenPosition(glm::vec2 screenPoint) {
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const Object* parent = GetObject().Parent();
    const Canvas* canvas = Canvas::RootOf(GetObject());
    if (canvas && &canvas->GetObject() == &GetObject()) return;
    const UiAffine parentToScreen = parent ? PlaceOnScreen(*parent, screen).toScreen : UiAffine{};
    // Under a parent scaled to zero no anchoredPosition could reach the point, so the position is
    // left alone.
    if (!parentToScreen.Invertible()) return;
    const UiAffine toParent = parentToScreen.Inverse();
    const glm::vec2 now = LocalToScreen(screen).offset;
    // Both points pass through the same inverse, so its offset cancels and the difference is a
    // plain move in the parent's units.
    anchoredPosition += toParent.Apply(screenPoint) - toParent.Apply(now);
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screenPoint) const {
    const UiAffine m = LocalToScreen(UiSystem::ScreenSizeOf(GetWorld()));
    if (!m.Invertible()) return glm::vec2(0.0f);
    return m.Inverse().Apply(screenPoint);
}

}  // namespace furrow
