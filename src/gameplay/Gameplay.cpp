#include "gameplay/Gameplay.h"

#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "gameplay/TugOfWar.h"
#include "platform/vehicle/Vehicle.h"
#include "presentation/TypeWriterUI.h"

namespace furrow {

void RegisterGameplayTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterVehicleTypes();  // the controller's fields name the package's components
    RegisterLevelInfoTypes();
    RegisterTimerControllerTypes();
    RegisterGameManagerTypes();
    RegisterTugOfWarTypes();
    RegisterTypeWriterUITypes();
}

}  // namespace furrow
