/*
 * Fans one call out to the registration functions of level descriptor, countdown timer, game
 * manager and tug-of-war match.
 */
#include "gameplay/Gameplay.h"

#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "gameplay/TugOfWar.h"

namespace furrow {

void RegisterGameplayTypes() {
    RegisterLevelInfoTypes();
    RegisterTimerControllerTypes();
    RegisterGameManagerTypes();
    RegisterTugOfWarTypes();
}

}  // namespace furrow
