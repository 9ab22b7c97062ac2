/*
 * Tracks which pointers hold a control and derives its tint and its clicks from that. Pressed
 * state is a list of pointer ids, so with two fingers down, lifting one leaves it pressed.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRoles.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Of(GetObject()).interactable;
}

void Selectable::ApplyTint() {
    Graphic* target = targetGraphic ? targetGraphic.Get()
                                    : UiRoles::First<Graphic>(GetObject(), UiRoles::kGraphic);
    if (!target) return;
    // Disabled is tested first, so a control switched off while held shows as disabled.
    if (!IsInteractable())
        target->SetStateTint(disabledColor);
    else if (IsPressed())
        target->SetStateTint(pressedColor);
    else
        target->SetStateTint(normalColor);
}

void Selectable::OnPointerDown(const PointerEvent& event) {
    if (!IsInteractable()) return;
    if (std::find(pressedBy_.begin(), pressedBy_.end(), event.pointerId) == pressedBy_.end())
        pressedBy_.push_back(event.pointerId);
}

void Selectable::OnPointerUp(const PointerEvent& event) {
    // Not tied to IsInteractable, so a control switched off during a press still lets go of the
    // pointer.
    std::erase(pressedBy_, event.pointerId);
}

void Selectable::OnEnabled() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>()) ui->AddSelectable(this);
}

void Selectable::OnDisabled() {
    // Otherwise an up that is missed while disabled would leave it pressed.
    pressedBy_.clear();
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

}  // namespace furrow
