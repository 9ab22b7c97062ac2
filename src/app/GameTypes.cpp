/*
 * Gathers the registration calls of the separate folders in two functions, one for types and one
 * for asset loaders. Both are plain lists whose order is the only logic, and a folder left out of
 * the first has types that scenes cannot name.
 */
#include "app/GameTypes.h"

#include "core/MovePathUpdateManager.h"
#include "farming/Farming.h"
#include "frontend/Frontend.h"
#include "gameplay/Gameplay.h"
#include "garage/Garage.h"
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
#include "presentation/Helpers.h"
#include "presentation/Presentation.h"
#include "settings_audio/SettingsControls.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

void RegisterAllTypes() {
    // The runtime's layers first: base types come before the types that inherit their fields.
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterInputTypes();
    RegisterUiTypes();
    RegisterServiceTypes();
    RegisterVehicleTypes();
    RegisterCharacterTypes();
    // The game's own folders start here, after the runtime layers whose types theirs may build on.
    RegisterCoreTypes();
    RegisterSettingsAudioTypes();
    RegisterSettingsAndControlsTypes();
    RegisterGameplayTypes();
    RegisterFarmingTypes();
    RegisterGuidanceTypes();
    RegisterPresentationTypes();
    RegisterPresentationHelperTypes();
    RegisterFrontendTypes();
    RegisterGarageTypes();
}

// Acts on the one assets object passed in, so another one needs its own call, unlike the type
// registration, which is done once per process.
void RegisterAllAssetLoaders(Assets& assets) {
    RegisterRenderLoaders(assets);
    RegisterAudioLoaders(assets);
    RegisterAnimationLoaders(assets);
}

}  // namespace furrow
