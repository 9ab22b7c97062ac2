#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"

namespace furrow {

// A list larger than its window: dragging moves the content inside the viewport, which clips
// it. Released with speed, the content glides on and slows down; pulled past an end, it
// stretches with resistance and springs back. The mouse wheel moves it too (a horizontal list
// takes the wheel sideways), and the keyboard focus scrolls the control it reaches into view.
// Movement runs in real time, so it also works while the game's time stands still.
class ScrollView : public Component, public IDragHandler, public IScrollHandler {
public:
    FURROW_FIELDS(ScrollView);
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollView() : Component(TickLate) {}

    FURROW_FIELD(Ref<RectTransform>, content);   // required: what moves
    FURROW_FIELD(Ref<RectTransform>, viewport);  // the visible window and clip; null: the own rect
    FURROW_FIELD(bool, horizontal) = true;
    FURROW_FIELD(bool, vertical) = false;
    FURROW_FIELD(MovementType, movementType) = MovementType::Elastic;
    FURROW_FIELD(float, elasticity) = 0.1f;  // seconds the spring back takes, about
    FURROW_FIELD(bool, inertia) = true;      // keep gliding after a fling
    // Share of the speed left after one second, 0..1
    FURROW_FIELD(float, decelerationRate) = 0.135f;
    // Viewport units one notch of the wheel moves the content
    FURROW_FIELD(float, wheelStep) = 120.0f;
    // Called with the normalized position (horizontal, or vertical for a vertical-only view;
    // a dynamic float argument) whenever the content moved.
    FURROW_FIELD(CallbackList, onValueChanged);

    // Where the viewport is along the content: 0 at the left (bottom) end, 1 at the right (top)
    // end. Setting it moves the content there at once.
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    // Viewport units per second.
    glm::vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    bool IsDragging() const { return dragging_; }
    // The object whose rect clips the content.
    Object* ViewportObject() const;
    // Moves the content the least that shows all of the target (an element of the content),
    // margin viewport units from the edges, or its start when it is larger than the view; also
    // while hidden.
    void ScrollIntoView(const Object& target, float margin = 24.0f);

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnScroll(const PointerEvent& event, float notches) override;

protected:
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    struct Bounds {
        UiRect view;     // viewport rect, viewport units
        UiRect content;  // content rect, viewport units
    };
    bool Active() const;
    bool ComputeBounds(Bounds& out) const;
    // How far the content must move (viewport units) to sit inside its limits after a move.
    glm::vec2 OffsetToLimits(const Bounds& b, glm::vec2 delta) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float position);
    // Moves the content by a vector of viewport units.
    void MoveContent(glm::vec2 viewportDelta);
    glm::vec2 ContentPositionInViewport() const;
    void SetContentPositionInViewport(glm::vec2 position);
    // Moves the content back inside its limits at once (a move by wheel or focus never
    // stretches it), and stops any glide.
    void SettleInsideLimits();
    void Notify();

    bool dragging_ = false;
    int dragPointer_ = 0;
    glm::vec2 pointerStart_{0.0f};  // viewport units
    glm::vec2 contentStart_{0.0f};  // viewport units
    glm::vec2 velocity_{0.0f};      // viewport units per second
    glm::vec2 previousPosition_{0.0f};
    UiRect previousContent_{};
    bool tracked_ = false;  // previous* hold this content's last frame
    bool warnedNoContent_ = false;
};

}  // namespace furrow
