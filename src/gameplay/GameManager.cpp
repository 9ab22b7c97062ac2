/*
 * Runs a level's session as a state machine. Creation reads the player's choices from the setup
 * asset, applies the Resume state, spawns the level, vehicle and farmer, and then subscribes to
 * the update event. Methods that change the state set it and call UpdateGameplayState, which looks
 * up one table row and applies its timer, time scale, canvases, camera and screen. The same pass
 * repeats on every update event, so the table stays in force. When the network is reachable,
 * resuming and loading go through an interstitial sequence before their final state.
 */
#include "gameplay/GameManager.h"

#include <cstdint>

#include "core/MovePathUpdateManager.h"
#include "core/PrefKeys.h"
#include "gameplay/GameManagerDetail.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneRegistry.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

using gameplay_detail::Show;
using gameplay_detail::Sounds;
using gameplay_detail::SwitchBanner;

namespace {

// What one state applies; the rows follow the order of GameplayScreens.
enum class Timer : std::uint8_t { Run, Stop };
enum class Canvases : std::uint8_t { BothHidden, CurrentShown };  // shown: the current view's
enum class View : std::uint8_t { Enable, Disable, Leave };  // the current view's camera, listener
// The seven screens in the order UpdateGameplayState lists them; NoScreen hides all.
enum Screen : int { NoScreen = -1, InGame, Pause, Fail, Win, AdsLoading, Loading, CutScene };

// The screen is a plain int because it indexes the screen list in UpdateGameplayState, with
// NoScreen at -1 meaning that none is shown.
struct StateRow {
    Timer timer;
    float timeScale;
    Canvases canvases;
    bool dialogueShown;
    View view;
    int screen;
};

// Pause, Win, Fail and AdsLoading freeze scaled time, while CutScene and Loading stop only the
// level timer, so animations and scaled waits go on there. A row added or moved here must match
// the numeric value of its state.
constexpr StateRow kStateRows[] = {
    {Timer::Run, 1.0f, Canvases::BothHidden, false, View::Enable, NoScreen},   // None
    {Timer::Run, 1.0f, Canvases::CurrentShown, true, View::Enable, InGame},    // Resume
    {Timer::Stop, 0.0f, Canvases::BothHidden, true, View::Leave, Pause},       // Pause
    {Timer::Stop, 0.0f, Canvases::BothHidden, true, View::Leave, Win},         // Win
    {Timer::Stop, 0.0f, Canvases::BothHidden, true, View::Leave, Fail},        // Fail
    {Timer::Stop, 1.0f, Canvases::BothHidden, true, View::Disable, CutScene},  // CutScene
    {Timer::Stop, 0.0f, Canvases::BothHidden, true, View::Leave, AdsLoading},  // AdsLoading
    {Timer::Stop, 1.0f, Canvases::BothHidden, true, View::Leave, Loading},     // Loading
};

}  // namespace

// ---------------------------------------------------------------- creation and destruction

void GameManager::OnCreated() {
    GetTime().SetTimeScale(1.0f);
    Preferences& prefs = GetWorld().Prefs();
    sfxVolume = prefs.GetFloat(PrefKeys::SFXVolume, 0.0f);
    musicVolume = prefs.GetFloat(PrefKeys::BGVolume, 0.0f);
    if (SetupSO* setup = setupScriptable.Get()) {
        levelNumber = setup->sLevelIndex;
        selectedMode = setup->sModeIndex;
        vehicleNumber = setup->sVehicleIndex;
    } else {
        Missing("setupScriptable");
    }
    // With three level lists, modes 0 to 2 are valid. Any other mode logs a warning and leaves
    // currentLevelSelectSO as it was.
    if (selectedMode >= 0 && selectedMode < static_cast<int>(levelSelectScriptables.size())) {
        currentLevelSelectSO = levelSelectScriptables[static_cast<std::size_t>(selectedMode)];
    } else {
        Log::Warning("GameManager: mode " + std::to_string(selectedMode) + " has no level list (" +
                     std::to_string(levelSelectScriptables.size()) + " modes)");
    }
    ApplyLevelReward();
    CheckSceneReferences();
    Show(controls, false);
    sceneManager = &VehicleSceneRegistry::Of(GetWorld());
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayGameplayBG();
    SpawnLevel();
    SpawnVehicle();
    SpawnFarmer();
    // Subscribed only after the level, vehicle and farmer have been spawned, so no update event
    // runs a state pass halfway through creation. The callback captures a bare this, which is why
    // OnDestroyed resets the subscription.
    onUpdate_ = MovePathUpdateManager::OnUpdate.Listen([this] { UpdateGameplayState(); });
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideAllBanners();
        ads->ShowBanner(Banner::SmallTopLeft);
    }
}

void GameManager::OnDestroyed() {
    onUpdate_.Reset();
}

// The references a level scene must set; each missing one is reported once, here, so the
// operations that skip over it later stay quiet.
void GameManager::CheckSceneReferences() {
    const std::pair<const char*, bool> required[] = {
        {"inGameScreen", bool(inGameScreen)},
        {"pauseScreen", bool(pauseScreen)},
        {"failScreen", bool(failScreen)},
        {"winScreen", bool(winScreen)},
        {"adsLoadingScreen", bool(adsLoadingScreen)},
        {"loadingScreen", bool(loadingScreen)},
        {"cutSceneScreen", bool(cutSceneScreen)},
        {"characterCanvas", bool(characterCanvas)},
        {"vehicleCanvas", bool(vehicleCanvas)},
        {"dialogueCanvas", bool(dialogueCanvas)},
        {"environmentObj", bool(environmentObj)},
        {"characterObj", bool(characterObj)},
        {"vehiclesParentObj", bool(vehiclesParentObj)},
        {"vehicleCamera", bool(vehicleCamera)},
        {"vehicleMainCamera", bool(vehicleMainCamera)},
        {"characterCamera", bool(characterCamera)},
        {"characterAudioListener", bool(characterAudioListener)},
        {"controls", bool(controls)},
        {"enginestartButton", bool(enginestartButton)},
        {"engineStopButton", bool(engineStopButton)},
        {"blackScreenEffectCG", bool(blackScreenEffectCG)},
        {"vintageImage", bool(vintageImage)},
        {"objectiveContainer", bool(objectiveContainer)},
        {"objectiveText", bool(objectiveText)},
        {"totalWinRewardText", bool(totalWinRewardText)},
        {"winTimeText", bool(winTimeText)},
        {"coinText", bool(coinText)},
    };
    for (const auto& [field, set] : required)
        if (!set) Missing(field);
}

void GameManager::Missing(const char* field) {
    // The insert succeeds only for a name not yet in the set, so a method that keeps meeting the
    // same empty field does not fill the log.
    if (missingReported_.insert(field).second)
        Log::Warning(std::string("GameManager: ") + field + " is not set");
}

bool GameManager::Reachable() const {
    // No Network system counts as offline; interstitials and the pause event are then skipped.
    const Network* network = GetWorld().GetSystem<Network>();
    return network && network->IsReachable();
}

// ---------------------------------------------------------------- states and screens

void GameManager::UpdateGameplayState() {
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(std::size(kStateRows))) {
        // This runs on every update event, so a bad value is logged when it first appears and not
        // again while it stays the same. Nothing else is changed for it.
        if (badStateReported_ != index)
            Log::Warning("GameManager: state " + std::to_string(index) + " is not a state");
        badStateReported_ = index;
        return;
    }
    const StateRow& row = kStateRows[index];

    // Levels without a timer keep timeRunning untouched by the table.
    if (useTimer) timeRunning = row.timer == Timer::Run;
    GetTime().SetTimeScale(row.timeScale);

    if (row.canvases == Canvases::BothHidden) {
        Show(characterCanvas, false);
        Show(vehicleCanvas, false);
    } else {
        // Shows the canvas of whoever the player controls now. The other canvas is not touched on
        // this branch.
        Show(hasEntered ? vehicleCanvas : characterCanvas, true);
    }
    Show(dialogueCanvas, row.dialogueShown);
    // Leave keeps the camera and listener as the previous state set them, so a pause goes on
    // showing the scene behind its screen. CutScene turns them off and Resume turns them on again.
    if (row.view != View::Leave) ApplyCurrentView(row.view == View::Enable);

    // The order must match the Screen enum, not GameplayScreens: there Win comes before Fail, here
    // failScreen is entry 2 and winScreen entry 3.
    const Ref<Object>* screens[] = {&inGameScreen,     &pauseScreen,   &failScreen,    &winScreen,
                                    &adsLoadingScreen, &loadingScreen, &cutSceneScreen};
    // The other screens are hidden before the wanted one is shown, so the shown one has the last
    // word.
    for (int i = 0; i < static_cast<int>(std::size(screens)); ++i)
        if (i != row.screen) Show(*screens[i], false);
    if (row.screen != NoScreen) Show(*screens[row.screen], true);

    // These two flags make the banner change happen once per cutscene, although this method runs
    // on every update. Only a Resume clears inCutScene, so going from a cutscene to Pause and back
    // does not repeat it.
    if (state == GameplayScreens::Resume && !inResume) {
        inResume = true;
        inCutScene = false;
    } else if (state == GameplayScreens::CutScene && !inCutScene) {
        inResume = false;
        inCutScene = true;
        if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->HideBanner(Banner::AdaptiveTop);
        SwitchBanner(GetWorld(), Banner::SmallTopLeft, Banner::SmallTop);
    }
}

// hasEntered picks the vehicle's camera and listener or the character's. The pair not in use stays
// as it is, and an empty reference is skipped.
void GameManager::ApplyCurrentView(bool enabled) {
    Camera* camera = (hasEntered ? vehicleMainCamera : characterCamera).Get();
    AudioListener* listener = (hasEntered ? vehicleAudioListener : characterAudioListener).Get();
    if (camera) camera->SetEnabled(enabled);
    if (listener) listener->SetEnabled(enabled);
}

void GameManager::TimeToggle(bool _timeState, float _timeScale) {
    // The next state pass writes the timer flag and time scale again from the table, so values set
    // here last only until then.
    if (useTimer) timeRunning = _timeState;
    GetTime().SetTimeScale(_timeScale);
}

// Each call reverses the last one. The first, with isFaded false, takes the alpha to 1 over
// _fadeTime, blocks input and stops the timer; the second takes it to 0 and frees input at once,
// while the black is still clearing. The flag flips even when no canvas group is set.
void GameManager::FadeScreen(float _fadeTime) {
    const bool fadingIn = !isFaded;
    isFaded = !isFaded;
    if (CanvasGroup* group = blackScreenEffectCG.Get()) {
        fade_.Kill();  // a new fade takes over from one still running
        Ref<CanvasGroup> target(group);
        // The accessors hold a Ref to the group and test it, so a group destroyed during the fade
        // is not touched.
        fade_ = Tween::To(
            *this, [target] { return target ? target->alpha : 0.0f; },
            [target](float a) {
                if (target) target->alpha = a;
            },
            fadingIn ? 1.0f : 0.0f, _fadeTime);
        group->blocksRaycasts = fadingIn;
        group->interactable = fadingIn;
        if (auto* image = group->GetObject().GetComponent<UiImage>())
            image->raycastTarget = fadingIn;
    } else {
        Missing("blackScreenEffectCG");
    }
    if (useTimer) timeRunning = !fadingIn;
    GetTime().SetTimeScale(1.0f);
}

// Shared lead-in for resuming and loading. It ends with the state still AdsLoading and time
// frozen, so the caller must set the next state and apply it.
Sequence GameManager::InterstitialSteps() {
    state = GameplayScreens::AdsLoading;
    UpdateGameplayState();
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->HideAllBanners();
    // Real time: the ad-loading state has stopped scaled time.
    co_await WaitRealtime(1.0);
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->ShowInterstitial();
    co_await WaitRealtime(0.5);
}

void GameManager::LevelPaused() {
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
    VehicleVolume(0.0f, 0.0f, 0.0f);
    state = GameplayScreens::Pause;
    // Applied at once instead of at the next update event, so the pause screen and the frozen time
    // take effect within the click.
    UpdateGameplayState();
    if (Reachable()) LogLevelEvent("Paused ");
    SwitchBanner(GetWorld(), Banner::SmallTopLeft, Banner::SmallTop);
}

void GameManager::LevelResume() {
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
    // Online, the vehicle stays muted until the interstitial is over, because its volume is
    // restored at the end of that sequence. Offline, the same restore and state change happen
    // directly.
    if (Reachable()) {
        StartSequence(ResumeInterstitial());
    } else {
        RestoreVehicleVolume();
        state = GameplayScreens::Resume;
        UpdateGameplayState();
    }
}

Sequence GameManager::ResumeInterstitial() {
    co_await InterstitialSteps();
    RestoreVehicleVolume();
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    SwitchBanner(GetWorld(), Banner::SmallTop, Banner::SmallTopLeft);
}

void GameManager::Loading() {
    // Both branches end in the Loading state, whose time scale of 1 lets scaled waits run again
    // after a frozen state.
    if (Reachable()) {
        StartSequence(LoadingScreen());
    } else {
        state = GameplayScreens::Loading;
        UpdateGameplayState();
    }
}

Sequence GameManager::LoadingScreen() {
    co_await InterstitialSteps();
    state = GameplayScreens::Loading;
    UpdateGameplayState();
    // InterstitialSteps hid every banner, so one is brought back for the loading screen.
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->ShowBanner(Banner::SmallTop);
}

// Sends the mode and level as two text parameters: mode 1, level 4 gives "Mode_Selected: 1" and
// "Level_Number: 4". It does not test the network itself; LevelPaused does that before calling.
void GameManager::LogLevelEvent(const std::string& name) {
    if (auto* analytics = GetWorld().GetSystem<Analytics>())
        analytics->LogEvent(name, "Mode_Selected: " + std::to_string(selectedMode),
                            "Level_Number: " + std::to_string(levelNumber));
}

// ---------------------------------------------------------------- registration

void RegisterGameManagerTypes() {
    // A new state needs a name here as well as a row in kStateRows.
    RegisterEnum<GameplayScreens>({{"None", GameplayScreens::None},
                                   {"Resume", GameplayScreens::Resume},
                                   {"Pause", GameplayScreens::Pause},
                                   {"Win", GameplayScreens::Win},
                                   {"Fail", GameplayScreens::Fail},
                                   {"CutScene", GameplayScreens::CutScene},
                                   {"AdsLoading", GameplayScreens::AdsLoading},
                                   {"Loading", GameplayScreens::Loading}});
    using G = GameManager;
    RegisterType<G>("GameManager")
        .Op("UpdateGameplayState", &G::UpdateGameplayState)
        .Op("FadeScreen", &G::FadeScreen)
        .Op("LevelPaused", &G::LevelPaused)
        .Op("LevelResume", &G::LevelResume)
        .Op("Loading", &G::Loading)
        .Op("OnPauseButton", &G::OnPauseButton)
        .Op("OnResumeButton", &G::OnResumeButton)
        .Op("OnHomeButton", &G::OnHomeButton)
        .Op("EnterExit", &G::EnterExit)
        .Op("OnEngineStartButton", &G::OnEngineStartButton)
        .Op("OnEngineStopButton", &G::OnEngineStopButton)
        .Op("SetVehicleTransform", &G::SetVehicleTransform)
        .Op("LevelWin", &G::LevelWin)
        .Op("LevelFailed", &G::LevelFailed)
        .Op("LevelFailedBecause", &G::LevelFailedBecause)
        .Op("OnRestartButton", &G::OnRestartButton)
        .Op("OnNextButton", &G::OnNextButton)
        .Op("DisplayDialogue", &G::DisplayDialogue)
        .Op("OnObjectiveOKButton", &G::OnObjectiveOKButton);
}

}  // namespace furrow
