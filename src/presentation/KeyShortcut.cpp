#include "presentation/KeyShortcut.h"

#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

namespace {

// What a finger could tap now: shown, usable and not covered by another screen.
bool Tappable(World& world, const Button& button) {
    if (!button.IsActiveAndEnabled() || !button.IsInteractable()) return false;
    UiSystem* ui = world.GetSystem<UiSystem>();
    return ui && ui->CouldTap(button.GetObject());
}

}  // namespace

void KeyShortcut::Trigger() {
    for (const Ref<Button>& ref : buttons) {
        Button* button = ref.Get();
        if (!button || !Tappable(GetWorld(), *button)) continue;
        button->Press();
        return;
    }
}

void KeyShortcut::OnFrame() {
    const Input* input = GetWorld().GetSystem<Input>();
    if (!input) return;
    const UiSystem* ui = GetWorld().GetSystem<UiSystem>();
    for (Key key : keys) {
        if (!input->GetKeyDown(key)) continue;
        // With a keyboard focus shown, Enter is the focused control's.
        if (key == Key::Enter && ui && ui->FocusTakesSubmit()) continue;
        Trigger();
        return;
    }
}

void RegisterKeyShortcutTypes() {
    RegisterType<KeyShortcut>("KeyShortcut").Op("Trigger", &KeyShortcut::Trigger);
}

}  // namespace furrow
