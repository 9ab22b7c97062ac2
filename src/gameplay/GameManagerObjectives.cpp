// The objective box and the colour splash.
#include "gameplay/GameManager.h"

#include <algorithm>

#include "gameplay/GameManagerDetail.h"
#include "gameplay/LevelInfo.h"
#include "platform/engine/Log.h"
#include "platform/ui/Graphic.h"

namespace furrow {

using gameplay_detail::Show;
using gameplay_detail::Sounds;
using gameplay_detail::SwitchBanner;

// ---------------------------------------------------------------- objectives

void GameManager::DisplayDialogue(std::string dialogue) {
    // Closing an open box through the OK handler puts the play screen, the canvases and the banner
    // back first, so the new line starts from the same screen state as any other.
    if (objectiveContainer && objectiveContainer->ActiveSelf()) OnObjectiveOKButton();
    StartSequence(Dialogue(std::move(dialogue)));
}

Sequence GameManager::Dialogue(std::string dialogue) {
    co_await Wait(0.0);
    if (objectiveText)
        objectiveText->text = dialogue;
    else
        Missing("objectiveText");
    Show(objectiveContainer, true);
    Show(characterCanvas, false);
    Show(vehicleCanvas, false);
    Show(dialogueCanvas, true);
    Show(inGameScreen, false);
    LevelInfo* level = levelInfo.Get();
    // On foot, or without level data, the box only shows its text; a cutscene starts only for a
    // player in the vehicle.
    if (!hasEntered || !level) co_return;
    const int next = level->cutSceneCount;
    if (next < 0) {
        Log::Warning("GameManager: cutscene " + std::to_string(next) + " is outside the " +
                     std::to_string(level->levelCutScenes.size()) + " cutscenes");
        co_return;
    }
    // An index equal to the list's size means no cutscene is left, so nothing starts and nothing
    // is logged: with two cutscenes, 0 and 1 play and 2 leaves just the text.
    if (next < static_cast<int>(level->levelCutScenes.size())) {
        const CutSceneSetup& cutscene = level->levelCutScenes[static_cast<std::size_t>(next)];
        level->EnableCutScene(cutscene.cutsceneObj.Get(), cutscene.duration);
    }
}

void GameManager::OnObjectiveOKButton() {
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
    // The click sounds even with no box open, but a second press stops here and does not touch the
    // canvases or the banner.
    if (!objectiveContainer || !objectiveContainer->ActiveSelf()) return;
    objectiveContainer->SetActive(false);
    Show(inGameScreen, true);
    // While a cutscene runs, the canvases stay hidden and the vehicle keeps its constraints.
    if (state != GameplayScreens::CutScene) {
        if (hasEntered) {
            SetVehicleConstraints(RigidbodyConstraints::None);
            Show(vehicleCanvas, true);
        } else {
            Show(characterCanvas, true);
        }
    }
    SwitchBanner(GetWorld(), Banner::SmallTop, Banner::SmallTopLeft);
}

void GameManager::DisplayVintage(const Asset<Texture>& _color) {
    UiImage* image = vintageImage.Get();
    if (!image) return Missing("vintageImage");
    Object& splash = image->GetObject();
    // A splash asked for while one is showing is dropped whole, its sound included.
    if (splash.ActiveSelf()) return;  // one splash at a time
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayCoinPickupSound();
    image->sprite = _color;
    splash.SetActive(true);
    if (splash.ActiveInHierarchy()) StartSequence(DisableVintageScreen());
}

Sequence GameManager::DisableVintageScreen() {
    co_await Wait(0.25);
    if (vintageImage) vintageImage->GetObject().SetActive(false);
}

}  // namespace furrow
