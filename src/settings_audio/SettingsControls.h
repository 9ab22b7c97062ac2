#pragma once

namespace furrow {

// Registers the settings panel and the driving control schemes, once.
void RegisterSettingsAndControlsTypes();

}  // namespace furrow
