#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pointer.h"

namespace furrow {

// A control the player can use or not: it tints its target graphic for its state. It is
// usable only while interactable and while every canvas group above it is interactable.
class Selectable : public Component, public IPointerHandler {
public:
    FURROW_FIELDS(Selectable);
    FURROW_FIELD(bool, interactable) = true;
    FURROW_FIELD(Ref<Graphic>, targetGraphic);  // null: the graphic on the own object
    FURROW_FIELD(glm::vec4, normalColor){1.0f};
    FURROW_FIELD(glm::vec4, pressedColor){0.78f, 0.78f, 0.78f, 1.0f};
    FURROW_FIELD(glm::vec4, disabledColor){0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const;
    // Held down by at least one pointer.
    bool IsPressed() const { return !pressedBy_.empty(); }
    // Lays the state's tint over the target graphic; the interface calls it every frame, also
    // headless.
    void ApplyTint();
    // With the keyboard focus: an arrow key (a unit direction, y up). True when the control
    // used it (a slider takes its own axis); false lets the focus move on.
    virtual bool OnMoveKey(glm::vec2 direction) {
        (void)direction;
        return false;
    }
    // With the keyboard focus: the submit key.
    virtual void OnSubmit() {}

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::vector<int> pressedBy_;  // pointer ids
};

// Calls its click list when tapped, if it is interactable.
class Button : public Selectable {
public:
    FURROW_FIELDS(Button);
    FURROW_FIELD(CallbackList, onClick);

    // Clicks it as a tap would (nothing when it is not interactable).
    void Press();
    void OnSubmit() override { Press(); }

    void OnPointerClick(const PointerEvent& event) override;
};

}  // namespace furrow
