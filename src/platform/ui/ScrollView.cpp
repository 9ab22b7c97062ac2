/*
 * Moves a content element behind a viewport by changing its anchoredPosition, with positions and
 * limits measured in viewport units. Dragging, the wheel, scrolling to a target and setting a
 * normalized position all end in MoveContent, which itself enforces no limits; callers that need
 * them ask OffsetToLimits. The late frame step springs or glides the content while no drag is
 * held, samples its speed while one is, and reports changes. Drag and frame step share velocity_
 * and previousPosition_, which is how a fling carries on after release.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

namespace {

// Resistance of content pulled past its end: the further, the harder, never past the view.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float a = std::abs(overStretch);
    // The result approaches viewSize but does not reach it: in a view of 100, a pull of 100 shows
    // about 35 and a pull of 200 about 52.
    return (1.0f - 1.0f / (a * 0.55f / viewSize + 1.0f)) * viewSize * (overStretch < 0 ? -1 : 1);
}

// A critically damped spring step toward target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x). It stays between 0 and 1 for any positive step, so a long frame cannot
    // make the spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Both sides agree when the step has reached or passed the target from either direction; it
    // then lands exactly there and stops instead of swinging back.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

}  // namespace

Object* ScrollView::ViewportObject() const {
    return viewport ? &viewport->GetObject() : &GetObject();
}

bool ScrollView::Active() const {
    return IsActiveAndEnabled() && content;
}

bool ScrollView::ComputeBounds(Bounds& out) const {
    if (!content) return false;
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiPlacement v = PlaceOnScreen(*ViewportObject(), screen);
    if (!v.toScreen.Invertible()) return false;
    const UiPlacement c = PlaceOnScreen(content->GetObject(), screen);
    out.view = v.rect;
    // Content units go to the screen and back into viewport units, so the two rects compare
    // directly even when their scales or rotations differ.
    out.content = (v.toScreen.Inverse() * c.toScreen).Bounds(c.rect);
    // Content smaller than the view counts as view-sized, grown about its pivot, so a short
    // list stays where its pivot puts it.
    const glm::vec2 excess = out.view.Size() - out.content.Size();
    for (int a = 0; a < 2; ++a)
        if (excess[a] > 0.0f) {
            // A list 100 shorter than the view with pivot 1 gets all 100 added below its minimum,
            // so its top edge stays the reference.
            const float p = content->pivot[a];
            out.content.min[a] -= excess[a] * p;
            out.content.max[a] += excess[a] * (1.0f - p);
        }
    return true;
}

glm::vec2 ScrollView::OffsetToLimits(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        // A negative toMin means a gap at the low end, a positive toMax one at the high end. With
        // a view of 0..100 and content of 0..300, a delta of 20 puts the content at 20..320 and
        // the answer is -20. The small tolerance keeps rounding errors from counting as a gap.
        const float toMin = b.view.min[a] - (b.content.min[a] + delta[a]);
        const float toMax = b.view.max[a] - (b.content.max[a] + delta[a]);
        if (toMin < -0.001f)
            offset[a] = toMin;
        else if (toMax > 0.001f)
            offset[a] = toMax;
    }
    return offset;
}

float ScrollView::NormalizedPosition(int axis) const {
    Bounds b;
    if (!ComputeBounds(b)) return 0.0f;
    const float hidden = b.content.Size()[axis] - b.view.Size()[axis];
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 1e-4f) return b.view.min[axis] > b.content.min[axis] ? 1.0f : 0.0f;
    return (b.view.min[axis] - b.content.min[axis]) / hidden;
}

void ScrollView::SetNormalizedPosition(int axis, float position) {
    Bounds b;
    if (!ComputeBounds(b)) return;
    const float hidden = b.content.Size()[axis] - b.view.Size()[axis];
    glm::vec2 move(0.0f);
    // With 200 units hidden, position 0.25 puts the content's minimum 50 below the view's. The
    // position is not clamped, so values outside 0..1 go past the ends.
    move[axis] = (b.view.min[axis] - position * hidden) - b.content.min[axis];
    MoveContent(move);
    // Otherwise a glide still under way would carry the content off the place just set.
    velocity_[axis] = 0.0f;
}

float ScrollView::HorizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
void ScrollView::SetHorizontalNormalizedPosition(float position) {
    SetNormalizedPosition(0, position);
}
float ScrollView::VerticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
void ScrollView::SetVerticalNormalizedPosition(float position) {
    SetNormalizedPosition(1, position);
}

void ScrollView::MoveContent(glm::vec2 viewportDelta) {
    if (!content || viewportDelta == glm::vec2(0.0f)) return;
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiAffine view = PlaceOnScreen(*ViewportObject(), screen).toScreen;
    const Object* parent = content->GetObject().Parent();
    const UiAffine parentToScreen = parent ? PlaceOnScreen(*parent, screen).toScreen : UiAffine{};
    // The move is a displacement, so only the linear parts of the maps matter below. With the
    // viewport at 4 pixels per unit and the content's parent at 2, a move of 10 becomes 40 pixels
    // and then 20 parent units.
    if (!parentToScreen.Invertible()) return;
    // anchoredPosition is in the units of the content's parent.
    content->anchoredPosition +=
        glm::inverse(parentToScreen.linear) * (view.linear * viewportDelta);
}

glm::vec2 ScrollView::ContentPositionInViewport() const {
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiAffine view = PlaceOnScreen(*ViewportObject(), screen).toScreen;
    if (!content || !view.Invertible()) return glm::vec2(0.0f);
    return view.Inverse().Apply(PlaceOnScreen(content->GetObject(), screen).toScreen.offset);
}

void ScrollView::SetContentPositionInViewport(glm::vec2 position) {
    MoveContent(position - ContentPositionInViewport());
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
    // A second finger cannot take over a drag in progress.
    if (!Active() || dragging_) return;
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiAffine view = PlaceOnScreen(*ViewportObject(), screen).toScreen;
    if (!view.Invertible()) return;
    velocity_ = glm::vec2(0.0f);
    // Pointer and content starts are kept together so that each drag event is worked out from the
    // beginning, without adding up small errors from event to event.
    pointerStart_ = view.Inverse().Apply(event.position);
    contentStart_ = ContentPositionInViewport();
    previousPosition_ = contentStart_;
    dragging_ = true;
    dragPointer_ = event.pointerId;
}

void ScrollView::OnDrag(const PointerEvent& event) {
    if (!dragging_ || event.pointerId != dragPointer_) return;
    if (!Active()) {
        dragging_ = false;
        return;
    }
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiAffine view = PlaceOnScreen(*ViewportObject(), screen).toScreen;
    Bounds b;
    if (!view.Invertible() || !ComputeBounds(b)) return;
    const glm::vec2 now = ContentPositionInViewport();
    glm::vec2 position = contentStart_ + (view.Inverse().Apply(event.position) - pointerStart_);
    // A locked axis keeps its present place, whatever the finger does along it.
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    // The offset first brings the position back to the limit, and Elastic then lets part of the
    // pull through. In a view of 100, content dragged 100 past its low end has offset -100 and
    // ends about 35 beyond the limit; Clamped stops at the limit itself.
    const glm::vec2 offset = OffsetToLimits(b, position - now);
    position += offset;
    if (movementType == MovementType::Elastic)
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], b.view.Size()[a]);
    SetContentPositionInViewport(position);
}

void ScrollView::OnEndDrag(const PointerEvent& event) {
    // The velocity stays as last sampled, and the next late frame starts the glide or spring from
    // it.
    if (event.pointerId == dragPointer_) dragging_ = false;
}

void ScrollView::SettleInsideLimits() {
    velocity_ = glm::vec2(0.0f);
    Bounds b;
    if (movementType == MovementType::Unrestricted || !ComputeBounds(b)) return;
    // A zero delta asks about the content where it stands now.
    MoveContent(OffsetToLimits(b, glm::vec2(0.0f)));
}

void ScrollView::OnScroll(const PointerEvent&, float notches) {
    if (!Active() || dragging_ || notches == 0.0f) return;
    // One notch moves along one axis only; when both are enabled, the vertical one takes it.
    glm::vec2 move(0.0f);
    // Away from the user shows what lies before: the left end of a row, the top of a column.
    if (vertical)
        move.y = -notches * wheelStep;
    else if (horizontal)
        move.x = notches * wheelStep;
    MoveContent(move);
    // The wheel move may have gone past an end, and any earlier glide would compete with it.
    SettleInsideLimits();
}

void ScrollView::ScrollIntoView(const Object& target, float margin) {
    // Also while hidden: a list built before its screen shows starts where it should.
    if (!content || !target.IsChildOf(&content->GetObject())) return;
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    const UiPlacement v = PlaceOnScreen(*ViewportObject(), screen);
    if (!v.toScreen.Invertible()) return;
    const UiPlacement t = PlaceOnScreen(target, screen);
    const UiRect r = (v.toScreen.Inverse() * t.toScreen).Bounds(t.rect);
    glm::vec2 move(0.0f);
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        // A view of 0..300 with margin 24 leaves 24..276; a target at 290..340 then needs a move
        // of -64.
        const float lo = v.rect.min[a] + margin;
        const float hi = v.rect.max[a] - margin;
        // A column's start is its top, a row's its left.
        if (r.Size()[a] > hi - lo)
            move[a] = a == 1 ? hi - r.max[a] : lo - r.min[a];
        else if (r.min[a] < lo)
            move[a] = lo - r.min[a];
        else if (r.max[a] > hi)
            move[a] = hi - r.max[a];
    }
    if (move == glm::vec2(0.0f)) return;  // in view already: the content stays as it is
    MoveContent(move);
    // Keeping the margin around the first or last element can pull the content past its end; this
    // takes the excess back.
    SettleInsideLimits();
}

void ScrollView::OnEnabled() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>()) ui->AddScrollView(this);
    // A drag cut off by disabling does not resume, and clearing tracked_ makes the next late frame
    // take a fresh baseline.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
    tracked_ = false;
}

void ScrollView::OnLateFrame() {
    if (!IsActiveAndEnabled()) return;
    if (!content) {
        if (!warnedNoContent_)
            Log::Warning("ScrollView \"" + GetObject().Path() + "\": no content");
        warnedNoContent_ = true;
        return;
    }
    Bounds b;
    if (!ComputeBounds(b)) return;
    if (!tracked_) {
        // Where it starts is no change to report.
        tracked_ = true;
        previousContent_ = b.content;
        previousPosition_ = ContentPositionInViewport();
    }
    const float dt = GetTime().UnscaledDeltaTime();
    const glm::vec2 offset = OffsetToLimits(b, glm::vec2(0.0f));
    // Content at rest inside its limits skips this block, so its anchoredPosition is not rewritten
    // every frame.
    if (!dragging_ && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        const glm::vec2 now = ContentPositionInViewport();
        glm::vec2 position = now;
        const bool axes[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!axes[a]) {
                velocity_[a] = 0.0f;
                continue;
            }
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], velocity_[a], elasticity, dt);
                if (std::abs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, half a second leaves about 0.367 of the speed, and two halves leave 0.135
                // again. Below 1 unit per second the glide ends.
                velocity_[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.0f;
            }
        }
        // Cuts this frame's step off at the edge, where Elastic would run past it and spring back
        // on later frames.
        if (movementType == MovementType::Clamped) position += OffsetToLimits(b, position - now);
        SetContentPositionInViewport(position);
    }
    const glm::vec2 position = ContentPositionInViewport();
    if (dragging_ && inertia && dt > 0.0f) {
        const glm::vec2 measured = (position - previousPosition_) / dt;
        // Blends the measured speed in gradually, 20% for a frame of 0.02 s and fully from 0.1 s,
        // so one uneven frame does not decide the fling.
        velocity_ += (measured - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    // The bounds are measured again because the content may have moved above. A content rect that
    // only changed its size is reported too.
    if (ComputeBounds(b) && (b.content != previousContent_ || position != previousPosition_)) {
        previousContent_ = b.content;
        previousPosition_ = position;
        Notify();
    }
    // Stores the position from before Notify, so a move made by a listener counts as a change on
    // the next frame.
    previousPosition_ = position;
}

void ScrollView::Notify() {
    // With both axes on, or neither, the horizontal position is reported.
    const float value =
        horizontal || !vertical ? HorizontalNormalizedPosition() : VerticalNormalizedPosition();
    onValueChanged.Invoke(MessageArg(value));
}

}  // namespace furrow
