#include "core/GameTypes.h"

#include "core/MovePathUpdateManager.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/services/Services.h"
#include "platform/ui/Ui.h"
#include "presentation/Presentation.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // The runtime's packages first: game types refer to their components.
    RegisterPhysicsTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterInputTypes();
    RegisterServiceTypes();
    RegisterUiTypes();
    RegisterCoreTypes();
    RegisterSettingsAudioTypes();
    RegisterPresentationTypes();
}

}  // namespace furrow
