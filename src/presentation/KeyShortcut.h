#pragma once

#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"
#include "platform/input/Key.h"

namespace furrow {

class Button;

// Desktop keys for on-screen buttons: a press of one of its keys presses the first of its
// buttons a finger could tap right now (shown, interactable, not under another screen). One
// press reaches one button, so the Escape that opens the pause screen does not also close it.
class KeyShortcut : public Component {
public:
    FURROW_FIELDS(KeyShortcut);
    KeyShortcut() : Component(TickFrame) {}

    FURROW_FIELD(std::vector<Key>, keys);
    FURROW_FIELD(std::vector<Ref<Button>>, buttons);  // in order of precedence

    // Presses the first usable button, if any.
    void Trigger();

protected:
    void OnFrame() override;
};

void RegisterKeyShortcutTypes();

}  // namespace furrow
