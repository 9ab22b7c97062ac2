/*
 * Prepares a level's objects when it starts and plays its cutscenes. On the first run, mode 0
 * leaves the entry marker as the only guide in view, and the start dialogue follows in whichever
 * mode has one. A cutscene comes in two halves: EnableCutScene switches the game state and shows
 * the objects, then starts a sequence that waits and puts everything back.
 */
#include "gameplay/LevelInfo.h"

#include "gameplay/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {

namespace {

void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

}  // namespace

// Fills the cached reference on demand, so a cutscene can begin before OnFirstRun has stored the
// manager. The result can still be null, which both callers check.
GameManager* LevelInfo::Controller() {
    if (!gameManager) gameManager = GameManager::GetInstance(GetWorld());
    return gameManager.Get();
}

void LevelInfo::OnFirstRun() {
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    if (!gm) return;
    // A farming level reveals its field, pick-up point and guidance lines step by step.
    if (gm->selectedMode == 0) {
        Show(farmingArea, false);
        Show(enterParticles, true);
        if (ToolActivatorBase* tool = toolActivator.Get()) {
            if (Object* particles = tool->ParticleObj()) particles->SetActive(false);
            if (Object* trigger = tool->Trigger()) trigger->SetActive(false);
        } else {
            Log::Warning("LevelInfo: " + GetObject().Path() + " has no toolActivator");
        }
        Show(preToolLR, false);
        Show(postToolLR, false);
    }
    if (const DialogueSO* lines = dialogueSO.Get()) gm->DisplayDialogue(lines->startDialogue);
}

void LevelInfo::EnableCutScene(Object* csObj, float duration) {
    if (cutSceneCount > static_cast<int>(levelCutScenes.size())) return;
    GameManager* gm = Controller();
    if (!gm) return;
    Show(cutsceneContainer, true);
    gm->state = GameplayScreens::CutScene;
    gm->UpdateGameplayState();
    if (gm->hasEntered) gm->SetVehicleConstraints(RigidbodyConstraints::FreezeAll);
    if (csObj) csObj->SetActive(true);
    StartSequence(DisableCutScene(csObj, duration));
}

Sequence LevelInfo::DisableCutScene(Ref<Object> csObj, float duration) {
    co_await Wait(duration);
    // Fetched again because a pointer taken before the wait could be stale by now.
    GameManager* gm = Controller();
    if (gm && gm->hasEntered) gm->SetVehicleConstraints(RigidbodyConstraints::None);
    Show(csObj, false);
    if (gm) {
        gm->state = GameplayScreens::Resume;
        gm->UpdateGameplayState();
    }
    Show(cutsceneContainer, false);
    // Raised last, so the count leaves out a cutscene that is still playing.
    cutSceneCount += 1;
}

void RegisterLevelInfoTypes() {
    RegisterType<CutSceneSetup>("CutSceneSetup");
    RegisterType<LevelInfo>("LevelInfo");
}

}  // namespace furrow
