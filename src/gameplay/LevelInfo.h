#pragma once

#include <vector>

#include "core/GameData.h"
#include "gameplay/FarmingParts.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class GameManager;

// One cutscene of a level: an object shown for a while during which play is held.
struct CutSceneSetup {
    FURROW_FIELDS(CutSceneSetup);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(Ref<Object>, cutsceneObj);  // shown for the cutscene
    FURROW_FIELD(float, duration) = 0.0f;    // seconds, scaled time
};

// The descriptor on each level object: where the player starts, what the level shows and hides
// at its start, its objective lines and its cutscenes.
class LevelInfo : public Component {
public:
    FURROW_FIELDS(LevelInfo);
    static constexpr float kDefaultWinDelay = 5.0f;

    FURROW_FIELD(Ref<Object>, vehicleSpawnPosition);  // placement given to the vehicle at set-up
    // Optional; without it the farmer is not placed
    FURROW_FIELD(Ref<Object>, characterSpawnPosition);
    FURROW_FIELD(bool, useTimer) = false;  // the level runs the countdown timer
    // On the clock at the start; 0 keeps the clock's own
    FURROW_FIELD(float, countdownSeconds) = 0.0f;
    // Seconds of scaled time from a win to the win screen
    FURROW_FIELD(float, winDelay) = kDefaultWinDelay;
    FURROW_FIELD(Ref<Object>, enterParticles);  // optional entry marker, until the farmer gets in
    FURROW_FIELD(Ref<Object>, farmingArea);  // optional; the field, shown once the tool is attached
    FURROW_FIELD(Ref<ToolActivatorBase>, toolActivator);  // the tool pick-up point (farming levels)
    FURROW_FIELD(Ref<Object>, preToolLR);   // optional guidance line before the tool is attached
    FURROW_FIELD(Ref<Object>, postToolLR);  // optional guidance line after
    FURROW_FIELD(Asset<DialogueSO>, dialogueSO);               // optional objective lines
    FURROW_FIELD(Ref<Object>, cutsceneContainer);              // shown while a cutscene plays
    FURROW_FIELD(std::vector<CutSceneSetup>, levelCutScenes);  // in playing order
    FURROW_FIELD(int, cutSceneCount) = 0;                      // cutscenes finished so far
    FURROW_FIELD(Ref<GameManager>, gameManager);               // looked up when the level starts

    // Plays one cutscene: holds play (and the vehicle) for duration seconds of scaled time
    // while csObj is shown, then resumes and counts it.
    void EnableCutScene(Object* csObj, float duration);

protected:
    // The level start: hides what a farming level reveals later and shows the start line.
    void OnFirstRun() override;

private:
    Sequence DisableCutScene(Ref<Object> csObj, float duration);
    GameManager* Controller();
};

void RegisterLevelInfoTypes();

}  // namespace furrow
