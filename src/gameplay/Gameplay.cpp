#include "gameplay/Gameplay.h"

#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"

namespace furrow {

void RegisterGameplayTypes() {
    RegisterLevelInfoTypes();
    RegisterTimerControllerTypes();
    RegisterGameManagerTypes();
}

}  // namespace furrow
