/*
 * Turns presses, drags and arrow keys into a value within a range and places the fill and handle
 * to match. Pointer input goes through FollowPointer to a normalized 0..1 position, while keys add
 * a step to the value; both end in Set, which clamps, stores, redraws and then notifies. A press
 * must come before a drag, because it sets the grab offset that the drag subtracts.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

float Slider::Clamp(float value) const {
    // The limits are sorted first because std::clamp needs low <= high, and minValue may be the
    // larger one.
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::NormalizedValue() const {
    // Equal ends would divide by zero below, so an empty range counts as its start.
    if (std::abs(maxValue - minValue) < 1e-9f) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::Set(float value, bool notify) {
    value = Clamp(value);
    // Compared after clamping and rounding, so a drag that stays within one whole number neither
    // redraws nor notifies.
    if (value == value_) return;
    value_ = value;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(MessageArg(value_));
}

void Slider::OnEnabled() {
    Selectable::OnEnabled();
    // Assigned directly rather than through Set: no callback runs, and the visuals are placed even
    // if the value is unchanged.
    value_ = Clamp(value_);
    UpdateVisuals();
}

int Slider::Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        auto* image = fill->GetObject().GetComponent<UiImage>();
        if (image && image->fillMethod != UiImage::FillMethod::None) {
            image->SetFillAmount(n);
        } else {
            glm::vec2 amin(0.0f), amax(1.0f);
            // At n = 0.25 a reversed fill spans anchors 0.75..1, a normal one 0..0.25.
            if (Reversed())
                amin[axis] = 1.0f - n;
            else
                amax[axis] = n;
            fill->anchorMin = amin;
            fill->anchorMax = amax;
        }
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 amin(0.0f), amax(1.0f);
        amin[axis] = amax[axis] = Reversed() ? 1.0f - n : n;
        handle->anchorMin = amin;
        handle->anchorMax = amax;
    }
}

const Object& Slider::Track() const {
    for (RectTransform* r : {handleRect.Get(), fillRect.Get()})
        if (r && r->GetObject().Parent()) return *r->GetObject().Parent();
    return GetObject();
}

void Slider::FollowPointer(const PointerEvent& event) {
    const UiPlacement track = PlaceOnScreen(Track(), UiSystem::ScreenSizeOf(GetWorld()));
    if (!track.toScreen.Invertible()) return;
    const int axis = Axis();
    const float length = track.rect.Size()[axis];
    if (length <= 0.0f) return;
    // Pointer and offset are both in track units here; with a track from -100 to 100, local 50
    // gives n = 0.75, or 0.25 when reversed.
    const glm::vec2 local = track.toScreen.Inverse().Apply(event.position) - grabOffset_;
    const float n = std::clamp((local[axis] - track.rect.min[axis]) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    if (!IsInteractable()) return;
    grabOffset_ = glm::vec2(0.0f);
    const glm::vec2 screen = UiSystem::ScreenSizeOf(GetWorld());
    if (RectTransform* handle = handleRect.Get()) {
        const UiPlacement h = PlaceOnScreen(handle->GetObject(), screen);
        const UiPlacement track = PlaceOnScreen(Track(), screen);
        if (h.toScreen.Invertible() && track.toScreen.Invertible() &&
            h.rect.Contains(h.toScreen.Inverse().Apply(event.position))) {
            // Grabbing the handle keeps it under the finger instead of jumping to its centre.
            const UiAffine toTrack = track.toScreen.Inverse();
            // Kept for the drags that follow; the press itself leaves the value alone.
            grabOffset_ =
                toTrack.Apply(event.position) - toTrack.Apply(h.toScreen.Apply(h.rect.Center()));
            return;
        }
    }
    FollowPointer(event);
}

// The arrows along the slider's axis move it a step (towards the maximum on a reversed slider
// as its handle goes); the others move the focus on.
bool Slider::OnMoveKey(glm::vec2 direction) {
    const float along = direction[Axis()];
    if (along == 0.0f || !IsInteractable()) return false;
    float step = std::abs(maxValue - minValue) * std::clamp(keyStep, 0.0f, 1.0f);
    // A range of 0..4 with keyStep 0.05 gives 0.2, which rounds to 0, so the minimum of 1 keeps
    // the key working.
    if (wholeNumbers) step = std::max(1.0f, std::round(step));
    const float sign = (along > 0.0f) != Reversed() ? 1.0f : -1.0f;
    // The last factor flips the step when minValue is the larger, so the handle still moves the
    // way the key points.
    SetValue(value_ + sign * step * (maxValue >= minValue ? 1.0f : -1.0f));
    // True even at the end of the range, so the focus stays on the slider.
    return true;
}

void Slider::OnBeginDrag(const PointerEvent&) {}

void Slider::OnDrag(const PointerEvent& event) {
    if (IsInteractable()) FollowPointer(event);
}

}  // namespace furrow
