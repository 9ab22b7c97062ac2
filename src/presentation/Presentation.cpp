/*
 * Bundles the registration of three component groups into one call.
 */
#include "presentation/Presentation.h"

#include "presentation/KeyShortcut.h"
#include "presentation/TypeWriterUI.h"

namespace furrow {

// Declared by hand because CustomEvents.h does not declare it.
void RegisterCustomEventsType();

void RegisterPresentationTypes() {
    RegisterCustomEventsType();
    RegisterTypeWriterUITypes();
    RegisterKeyShortcutTypes();
}

}  // namespace furrow
