#include "settings_audio/SettingsControls.h"

#include "settings_audio/Settings.h"

namespace furrow {

void RegisterSettingsAndControlsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterSettingsTypes();
}

}  // namespace furrow
