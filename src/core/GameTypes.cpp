/*
 * Fills the type registry and the asset loaders by calling each package's own registration
 * function. Types go into one process-wide registry behind a run-once flag, while loaders are
 * added to the particular assets object passed in.
 */
#include "core/GameTypes.h"

#include "core/MovePathUpdateManager.h"
#include "farming/Farming.h"
#include "frontend/Frontend.h"
#include "garage/Garage.h"
#include "gameplay/Gameplay.h"
#include "guidance/Guidance.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/character/Character.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Graphics.h"
#include "platform/services/Services.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"
#include "presentation/Presentation.h"
#include "settings_audio/SettingsControls.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

void RegisterGameTypes() {
    // The flag is set before the first registration, so repeated calls return at once and no type
    // is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    // The runtime's packages first: game types refer to their components.
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterInputTypes();
    RegisterServiceTypes();
    RegisterUiTypes();
    RegisterVehicleTypes();
    RegisterCharacterTypes();
    // Core leads the game's packages; it brings in the data records and the shared update tick.
    RegisterCoreTypes();
    RegisterSettingsAudioTypes();
    RegisterSettingsAndControlsTypes();
    RegisterPresentationTypes();
    RegisterGameplayTypes();
    RegisterFarmingTypes();
    RegisterGuidanceTypes();
    RegisterFrontendTypes();
    RegisterGarageTypes();
}

// There is no run-once guard here, because each assets object needs its own loaders.
void RegisterGameAssetLoaders(Assets& assets) {
    RegisterRenderLoaders(assets);
    RegisterAudioLoaders(assets);
    RegisterAnimationLoaders(assets);
}

}  // namespace furrow
