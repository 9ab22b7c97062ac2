#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace furrow {

// A value between a minimum and a maximum, shown by a fill rect that grows from one end and a
// handle that sits at the value, set by pressing or dragging along the track (the handle's
// parent, or the fill's parent without a handle). The fill and the handle are placed by their
// anchors along the slider's axis; their other sizes stay as the scene sets them.
class Slider : public Selectable, public IDragHandler {
public:
    FURROW_FIELDS(Slider);
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    FURROW_FIELD(Ref<RectTransform>, fillRect);    // null: no fill
    FURROW_FIELD(Ref<RectTransform>, handleRect);  // null: no handle
    FURROW_FIELD(Direction, direction) = Direction::LeftToRight;
    FURROW_FIELD(float, minValue) = 0.0f;
    FURROW_FIELD(float, maxValue) = 1.0f;
    FURROW_FIELD(bool, wholeNumbers) = false;  // values are rounded to whole numbers
    // Share of the range one arrow key moves it, with the focus
    FURROW_FIELD(float, keyStep) = 0.05f;

private:
    // Files give it as "value", before the callback: set through SetValue at run time.
    FURROW_FIELD_AS(float, value_, "value") = 0.0f;

public:
    // Called with the new value (a dynamic float argument) each time the value changes.
    FURROW_FIELD(CallbackList, onValueChanged);

    float Value() const { return value_; }
    // Clamps (and rounds) the value; calls onValueChanged once when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value's place between minimum and maximum, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    bool UseDragThreshold() const override { return false; }
    bool OnMoveKey(glm::vec2 direction) override;

protected:
    void OnEnabled() override;

private:
    friend void RegisterUiTypes();
    float Clamp(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& event);
    // What a press is measured against: the handle's parent, else the fill's, else the slider.
    const Object& Track() const;
    int Axis() const;
    bool Reversed() const;

    glm::vec2 grabOffset_{0.0f};  // where the handle was grabbed from its centre, track units
};

}  // namespace furrow
