/*
 * Registers the settings panel's types and the mobile control types in one call.
 */
#include "settings_audio/SettingsControls.h"

#include "settings_audio/MobileControlButtons.h"
#include "settings_audio/Settings.h"

namespace furrow {

void RegisterSettingsAndControlsTypes() {
    RegisterSettingsTypes();
    RegisterMobileControlTypes();
}

}  // namespace furrow
