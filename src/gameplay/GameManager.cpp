#include "gameplay/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/MovePathUpdateManager.h"
#include "core/PrefKeys.h"
#include "farming/FarmInteraction.h"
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
#include "platform/services/CameraShaker.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneRegistry.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

namespace {

void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

SoundManager* Sounds() {
    return SoundManager::Instance();
}

// What one state applies; the rows follow the order of GameplayScreens.
enum class Timer : std::uint8_t { Run, Stop };
enum class Canvases : std::uint8_t { BothHidden, CurrentShown };  // shown: the current view's
enum class View : std::uint8_t { Enable, Disable, Leave };  // the current view's camera, listener
// The seven screens in the order UpdateGameplayState lists them; NoScreen hides all.
enum Screen : int { NoScreen = -1, InGame, Pause, Fail, Win, AdsLoading, Loading, CutScene };

struct StateRow {
    Timer timer;
    float timeScale;
    Canvases canvases;
    bool dialogueShown;
    View view;
    int screen;
};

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

// Interpolates with the fraction clamped to 0..1 and rounds down, as the counters show it.
int LerpFloor(double from, double to, double t) {
    const double v = std::floor(from + (to - from) * std::clamp(t, 0.0, 1.0));
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(
        std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Coin sums stay inside an int rather than wrapping round to a negative balance.
int SaturatingAdd(long long a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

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
    if (selectedMode >= 0 && selectedMode < static_cast<int>(levelSelectScriptables.size())) {
        currentLevelSelectSO = levelSelectScriptables[static_cast<std::size_t>(selectedMode)];
    } else {
        Log::Debug("GameManager: mode " + std::to_string(selectedMode) + " has no level list (" +
                   std::to_string(levelSelectScriptables.size()) + " modes)");
    }
    CheckSceneReferences();
    Show(controls, false);
    sceneManager = &VehicleSceneRegistry::Of(GetWorld());
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    if (SoundManager* sm = Sounds()) sm->PlayGameplayBG();
    SpawnLevel();
    SpawnVehicle();
    SpawnFarmer();
    MovePathUpdateManager::OnUpdate.Subscribe(this, [this] { UpdateGameplayState(); });
    subscribed_ = true;
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideAllBanners();
        ads->ShowBanner(Banner::SmallTopLeft);
    }
}

void GameManager::OnDestroyed() {
    if (subscribed_) MovePathUpdateManager::OnUpdate.Unsubscribe(this);
    subscribed_ = false;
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
    if (missingReported_.insert(field).second)
        Log::Debug(std::string("GameManager: ") + field + " is not set");
}

bool GameManager::Reachable() const {
    const Network* network = GetWorld().GetSystem<Network>();
    return network && network->IsReachable();
}

// ---------------------------------------------------------------- states and screens

void GameManager::UpdateGameplayState() {
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(std::size(kStateRows))) {
        if (badStateReported_ != index)
            Log::Debug("GameManager: state " + std::to_string(index) + " is not a state");
        badStateReported_ = index;
        return;
    }
    const StateRow& row = kStateRows[index];

    if (useTimer) timeRunning = row.timer == Timer::Run;
    GetTime().SetTimeScale(row.timeScale);

    if (row.canvases == Canvases::BothHidden) {
        Show(characterCanvas, false);
        Show(vehicleCanvas, false);
    } else {
        Show(hasEntered ? vehicleCanvas : characterCanvas, true);
    }
    Show(dialogueCanvas, row.dialogueShown);
    if (row.view != View::Leave) ApplyCurrentView(row.view == View::Enable);

    const Ref<Object>* screens[] = {&inGameScreen,     &pauseScreen,   &failScreen,    &winScreen,
                                    &adsLoadingScreen, &loadingScreen, &cutSceneScreen};
    for (int i = 0; i < static_cast<int>(std::size(screens)); ++i)
        if (i != row.screen) Show(*screens[i], false);
    if (row.screen != NoScreen) Show(*screens[row.screen], true);

    if (state == GameplayScreens::Resume && !inResume) {
        inResume = true;
        inCutScene = false;
    } else if (state == GameplayScreens::CutScene && !inCutScene) {
        inResume = false;
        inCutScene = true;
        if (auto* ads = GetWorld().GetSystem<Advertising>()) {
            ads->HideBanner(Banner::AdaptiveTop);
            ads->HideBanner(Banner::SmallTopLeft);
            ads->ShowBanner(Banner::SmallTop);
        }
    }
}

void GameManager::ApplyCurrentView(bool enabled) {
    Camera* camera = (hasEntered ? vehicleMainCamera : characterCamera).Get();
    AudioListener* listener = (hasEntered ? vehicleAudioListener : characterAudioListener).Get();
    if (camera) camera->SetEnabled(enabled);
    if (listener) listener->SetEnabled(enabled);
}

void GameManager::TimeToggle(bool _timeState, float _timeScale) {
    if (useTimer) timeRunning = _timeState;
    GetTime().SetTimeScale(_timeScale);
}

void GameManager::FadeScreen(float _fadeTime) {
    const bool fadingIn = !isFaded;
    isFaded = !isFaded;
    if (CanvasGroup* group = blackScreenEffectCG.Get()) {
        fade_.Kill();  // a new fade takes over from one still running
        Ref<CanvasGroup> target(group);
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
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
    VehicleVolume(0.0f, 0.0f, 0.0f);
    state = GameplayScreens::Pause;
    UpdateGameplayState();
    if (Reachable()) LogLevelEvent("Paused ");
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideBanner(Banner::SmallTopLeft);
        ads->ShowBanner(Banner::SmallTop);
    }
}

void GameManager::LevelResume() {
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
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
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideBanner(Banner::SmallTop);
        ads->ShowBanner(Banner::SmallTopLeft);
    }
}

void GameManager::Loading() {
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
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->ShowBanner(Banner::SmallTop);
}

void GameManager::LogLevelEvent(const std::string& name) {
    if (auto* analytics = GetWorld().GetSystem<Analytics>())
        analytics->LogEvent(name, "Mode_Selected: " + std::to_string(selectedMode),
                            "Level_Number: " + std::to_string(levelNumber));
}

// ---------------------------------------------------------------- level set-up

void GameManager::SpawnLevel() {
    EnableEnvironment();
    if (selectedMode == 1) {
        EnableLevel(tugOfWarLevelsParentObj.Get());
        hasEntered = true;  // tug of war starts in the vehicle
    } else if (selectedMode == 0) {
        EnableLevel(farmingLevelsParentObj.Get());
        hasEntered = false;
    } else {
        Log::Debug("GameManager: mode " + std::to_string(selectedMode) + " has no levels");
    }
}

void GameManager::EnableEnvironment() {
    selectedEnvironment = environmentObj;
    if (!environmentObj) return Missing("environmentObj");
    environmentObj->SetActive(true);
}

void GameManager::EnableLevel(Object* levelsParent) {
    if (!levelsParent)
        return Missing(selectedMode == 1 ? "tugOfWarLevelsParentObj" : "farmingLevelsParentObj");
    if (!levelsParent->ActiveSelf()) levelsParent->SetActive(true);
    Object* level =
        levelNumber >= 0 ? levelsParent->Child(static_cast<std::size_t>(levelNumber)) : nullptr;
    if (!level) {
        Log::Debug("GameManager: level " + std::to_string(levelNumber) + " is outside the " +
                   std::to_string(levelsParent->ChildCount()) + " levels of mode " +
                   std::to_string(selectedMode));
        return;
    }
    selectedLevel = level;
    level->SetActive(true);
    LevelSetup();
}

void GameManager::LevelSetup() {
    levelInfo = selectedLevel ? selectedLevel->GetComponent<LevelInfo>() : nullptr;
    if (!levelInfo) return Missing("the selected level's LevelInfo");
    useTimer = levelInfo->useTimer;
    if (!useTimer && timerContainer) timerContainer->SetActive(false);
}

void GameManager::SpawnVehicle() {
    Object* parent = vehiclesParentObj.Get();
    if (!parent) return Missing("vehiclesParentObj");
    if (!parent->ActiveSelf()) parent->SetActive(true);
    const int model = PaintVehicle();
    Object* vehicle = model >= 0 ? parent->Child(static_cast<std::size_t>(model)) : nullptr;
    if (!vehicle) {
        Log::Debug("GameManager: vehicle model " + std::to_string(model) + " is outside the " +
                   std::to_string(parent->ChildCount()) + " models");
        return;
    }
    Object* spawn = levelInfo ? levelInfo->vehicleSpawnPosition.Get() : nullptr;
    if (!spawn) return Missing("the level's vehicleSpawnPosition");
    selectedVehicle = vehicle;
    vehicle->SetPosition(spawn->Position());
    vehicle->SetRotation(spawn->Rotation());
    vehicle->SetActive(true);

    selectedVehicleController = vehicle->GetComponent<VehicleController>();
    vehicleAudioListener =
        vehicleMainCamera ? vehicleMainCamera->GetObject().GetComponent<AudioListener>() : nullptr;
    farmInteraction = vehicle->GetComponent<FarmInteraction>();
    if (!vehicleAudioListener) Missing("the audio listener on vehicleMainCamera");
    if (!farmInteraction) Missing("the selected vehicle's FarmInteraction");

    if (VehicleController* controller = selectedVehicleController.Get()) {
        selectedVehicleIdleVolume = controller->engineIdleVolume;
        selectedVehicleMinVolume = controller->engineMinVolume;
        selectedVehicleMaxVolume = controller->engineMaxVolume;
        if (RigidBody* body = controller->Rigid()) body->Sleep();
    } else {
        Missing("the selected vehicle's VehicleController");
    }

    if (selectedMode == 1) {
        if (VehicleCamera* camera = vehicleCamera.Get()) {
            camera->tpsDistance = 15.0f;
            camera->tpsHeight = 4.0f;
            camera->useOrbitInTPSCameraMode = false;
            camera->tpsLockY = false;
            camera->tpsOffset = {0.0f, 0.0f, -6.0f};
            camera->useOrbitReset = false;
        } else {
            Missing("vehicleCamera");
        }
    }
}

// Garage vehicles 0..3 are two models in two paint schemes each.
int GameManager::PaintVehicle() {
    switch (vehicleNumber) {
        case 0:
            ApplyPaint(0);
            return 0;
        case 1:
            ApplyPaint(2);
            ApplyPaint(3);
            return 1;
        case 2:
            ApplyPaint(1);
            return 0;
        case 3:
            ApplyPaint(4);
            ApplyPaint(5);
            return 1;
        default:
            return vehicleNumber & 1;
    }
}

void GameManager::ApplyPaint(int paintSet) {
    if (paintSet >= static_cast<int>(textureMaterialScriptables.size())) {
        Log::Debug("GameManager: paint set " + std::to_string(paintSet) + " is outside the " +
                   std::to_string(textureMaterialScriptables.size()) + " paint sets");
        return;
    }
    const TextureMaterialSO* paint =
        textureMaterialScriptables[static_cast<std::size_t>(paintSet)].Get();
    if (!paint || !paint->material) return Missing("a paint set's material");
    paint->material->mainTexture = paint->texture2D;
}

void GameManager::SpawnFarmer() {
    Object* spawn = levelInfo ? levelInfo->characterSpawnPosition.Get() : nullptr;
    if (!spawn) return;
    if (Object* farmer = characterObj.Get()) {
        farmer->SetPosition(spawn->Position());
        farmer->SetRotation(spawn->Rotation());
        farmer->SetActive(true);
    } else {
        Missing("characterObj");
    }
    EnterExit(false);
}

void GameManager::EnterExit(bool _enter) {
    hasEntered = _enter;
    if (Camera* camera = vehicleMainCamera.Get()) camera->SetEnabled(_enter);
    if (AudioListener* listener = vehicleAudioListener.Get()) listener->SetEnabled(_enter);
    Show(vehicleCanvas, _enter);
    Show(characterCanvas, !_enter);
    Object* farmer = characterObj.Get();
    if (_enter) {
        if (farmer) {
            farmer->SetParent(selectedVehicle.Get(), true);
            farmer->SetActive(false);
        }
        SetVehicleConstraints(RigidbodyConstraints::None);
    } else {
        // Back at the root the farmer stands where the vehicle carried him.
        if (farmer) {
            farmer->SetParent(nullptr, true);
            farmer->SetActive(true);
        }
        SetVehicleConstraints(RigidbodyConstraints::FreezeRotation);
        ToggleVehicleEngine(false);
    }
}

void GameManager::SetVehicleConstraints(RigidbodyConstraints constraints) {
    VehicleController* controller = selectedVehicleController.Get();
    RigidBody* body = controller ? controller->Rigid() : nullptr;
    if (!body) return Missing("the selected vehicle's rigid body");
    body->SetConstraints(constraints);
}

void GameManager::ToggleVehicleEngine(bool _state) {
    Show(enginestartButton, !_state);
    Show(engineStopButton, _state);
    VehicleController* controller = selectedVehicleController.Get();
    if (_state) {
        if (controller) controller->StartEngine(true);
        RestoreVehicleVolume();
    } else {
        if (controller) controller->KillEngine();
        VehicleVolume(0.0f, 0.0f, 0.0f);
    }
}

void GameManager::OnEngineStartButton() {
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
    StartSequence(StartVehicleEngine());
}

Sequence GameManager::StartVehicleEngine() {
    state = GameplayScreens::None;
    UpdateGameplayState();
    Show(enginestartButton, false);
    if (Camera* camera = sceneManager ? sceneManager->ActiveMainCamera() : nullptr)
        if (auto* shaker = camera->GetObject().GetComponent<CameraShaker>())
            shaker->ShakeOnce(2.5f, 5.0f, 0.5f, 0.5f);
    if (SoundManager* sm = Sounds()) sm->PlayEngineStartSound();
    co_await Wait(1.5);
    ToggleVehicleEngine(true);
    Show(engineStopButton, true);
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    Show(controls, true);
    SetVehicleConstraints(RigidbodyConstraints::None);
    RestoreVehicleVolume();
}

void GameManager::OnEngineStopButton() {
    SetVehicleConstraints(RigidbodyConstraints::FreezePositionX |
                          RigidbodyConstraints::FreezePositionZ);
    Show(controls, false);
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    ToggleVehicleEngine(false);
}

void GameManager::VehicleVolume(float _idle, float _min, float _max) {
    VehicleController* controller = selectedVehicleController.Get();
    if (!controller) return Missing("the selected vehicle's VehicleController");
    controller->engineIdleVolume = _idle;
    controller->engineMinVolume = _min;
    controller->engineMaxVolume = _max;
}

void GameManager::RestoreVehicleVolume() {
    VehicleVolume(selectedVehicleIdleVolume, selectedVehicleMinVolume, selectedVehicleMaxVolume);
}

void GameManager::SetVehicleTransform(Object* _transform) {
    Object* vehicle = selectedVehicle.Get();
    if (!_transform) return Missing("SetVehicleTransform's point");
    if (!vehicle) return Missing("selectedVehicle");
    const glm::vec3 point = _transform->Position();
    vehicle->SetPosition({point.x, vehicle->Position().y, point.z});
    vehicle->SetEulerAngles(_transform->EulerAngles());
    VehicleController* controller = selectedVehicleController.Get();
    if (RigidBody* body = controller ? controller->Rigid() : nullptr) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->Sleep();
    }
}

// ---------------------------------------------------------------- end of the level

void GameManager::LevelWin() {
    if (SoundManager* sm = Sounds()) sm->ChangeVolume(0.0f, sfxVolume);
    VehicleVolume(0.0f, 0.0f, 0.0f);
    if (!addCoins) {
        if (SoundManager* sm = Sounds()) sm->PlayLevelWinSound();
        Preferences& prefs = GetWorld().Prefs();
        prefs.SetInt(PrefKeys::LevelCoins, levelCoins);
        reward = SaturatingAdd(prefs.GetInt(PrefKeys::LevelCoins, 0), levelWinReward);
        prefs.SetInt(PrefKeys::TotalCoins,
                     SaturatingAdd(prefs.GetInt(PrefKeys::TotalCoins, 0),
                                   static_cast<long long>(prefs.GetInt(PrefKeys::LevelCoins, 0)) +
                                       levelWinReward));
        totalReward = prefs.GetInt(PrefKeys::TotalCoins, 0);
        if (VehicleCamera* camera = vehicleCamera.Get()) {
            camera->SetCameraMode(VehicleCameraMode::ThirdPerson);
            camera->lookBackAtWin = true;
        } else {
            Missing("vehicleCamera");
        }
        if (Object* effect = vehicleMainCamera ? vehicleMainCamera->GetObject().Child(0) : nullptr)
            effect->SetActive(true);
        else
            Missing("the win effect under vehicleMainCamera");
        addCoins = true;
    }
    if (const LevelSelectSO* mode = currentLevelSelectSO.Get())
        UnlockLevel(levelNumber, mode->totalLevels, mode->prefName);
    else
        Missing("currentLevelSelectSO");
    StartSequence(
        LevelWinStateDelay(levelInfo ? levelInfo->winDelay : LevelInfo::kDefaultWinDelay));
}

void GameManager::UnlockLevel(int level, int count, const std::string& key) {
    Preferences& prefs = GetWorld().Prefs();
    const int progress = prefs.GetInt(key, 0);
    if (level < count && level >= progress) prefs.SetInt(key, progress + 1);
}

Sequence GameManager::LevelWinStateDelay(float delay) {
    state = GameplayScreens::None;
    UpdateGameplayState();
    winPanelStateEnabled = true;
    co_await Wait(delay);
    if (!winPanelStateEnabled || showWinPanel) co_return;
    if (SoundManager* sm = Sounds()) sm->ChangeVolume(musicVolume, sfxVolume);
    TimeToggle(false, 1.0f);
    if (showAds) co_return;  // a fail has claimed the end
    showAds = true;
    showWinPanel = true;
    state = GameplayScreens::Win;
    UpdateGameplayState();
    StartSequence(RewardCounter());
    HideLevelObjects();
    if (Reachable()) LogLevelEvent("Completed ");
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideBanner(Banner::SmallTopLeft);
        ads->ShowBanner(Banner::SmallTop);
    }
}

void GameManager::HideLevelObjects() {
    Show(selectedVehicle, false);
    Show(selectedLevel, false);
    Show(selectedEnvironment, false);
}

// The counters run in unscaled time: the win screen has stopped scaled time.
Sequence GameManager::RewardCounter() {
    for (float t = 0.0f; t < counterDuration;) {
        const float f = t / counterDuration;
        if (coinText) coinText->text = std::to_string(LerpFloor(0.0, reward, f));
        if (timerContainer && timeController && winTimeText)
            winTimeText->text = std::to_string(LerpFloor(0.0, timeController->time, f));
        t += GetTime().UnscaledDeltaTime();
        co_await NextFrame();
    }
    if (coinText)
        coinText->text = std::to_string(reward);
    else
        Missing("coinText");
    if (timerContainer && timeController && winTimeText && timeController->timerText)
        winTimeText->text = timeController->timerText->text;
    StartSequence(TotalRewardCounter());
}

Sequence GameManager::TotalRewardCounter() {
    for (float t = 0.0f; t < counterDuration;) {
        if (totalWinRewardText)
            totalWinRewardText->text =
                std::to_string(LerpFloor(reward, totalReward, t / counterDuration));
        t += GetTime().UnscaledDeltaTime();
        co_await NextFrame();
    }
    if (totalWinRewardText)
        totalWinRewardText->text = std::to_string(totalReward);
    else
        Missing("totalWinRewardText");
}

void GameManager::LevelFailed() {
    VehicleVolume(0.0f, 0.0f, 0.0f);
    StartSequence(FailedState());
}

Sequence GameManager::FailedState() {
    if (showAds) co_return;  // a win has claimed the end
    showAds = true;
    co_await Wait(2.0);
    state = GameplayScreens::Fail;
    UpdateGameplayState();
    HideLevelObjects();
    if (Reachable()) LogLevelEvent("Failed ");
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideBanner(Banner::SmallTopLeft);
        ads->ShowBanner(Banner::SmallTop);
    }
}

void GameManager::OnRestartButton() {
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
    if (Reachable())
        StartSequence(RestartInterstitial());
    else
        ReloadLevel();
}

Sequence GameManager::RestartInterstitial() {
    co_await InterstitialSteps();
    ReloadLevel();
}

void GameManager::ReloadLevel() {
    // The reloaded scene builds a new controller from the unchanged setup record.
    GetWorld().ReloadActiveScene();
}

void GameManager::OnNextButton() {
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
    if (Reachable()) {
        StartSequence(NextLevelInterstitial());
        return;
    }
    RestoreVehicleVolume();
    if (useTimer) timeRunning = false;
    GetTime().SetTimeScale(1.0f);
    AdvanceLevel(false);
    ReloadLevel();
}

Sequence GameManager::NextLevelInterstitial() {
    RestoreVehicleVolume();
    TimeToggle(false, 1.0f);
    co_await InterstitialSteps();
    AdvanceLevel(true);
    ReloadLevel();
}

// After the mode's last level the online path starts the first farming level and the offline
// path the first level of the same mode.
void GameManager::AdvanceLevel(bool resetMode) {
    // A stored index at the top of the range is past every level already: no overflow.
    if (levelNumber < std::numeric_limits<int>::max()) levelNumber += 1;
    const LevelSelectSO* mode = currentLevelSelectSO.Get();
    if (!mode) Missing("currentLevelSelectSO");
    const int total = mode ? mode->totalLevels : 0;
    SetupSO* setup = setupScriptable.Get();
    if (!setup) return Missing("setupScriptable");
    if (levelNumber < total) {
        setup->sLevelIndex = levelNumber;
        return;
    }
    if (resetMode || setup->sModeIndex >= static_cast<int>(levelSelectScriptables.size()))
        setup->sModeIndex = 0;
    setup->sLevelIndex = 0;
}

// ---------------------------------------------------------------- objectives

void GameManager::DisplayDialogue(std::string dialogue) {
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
    if (!hasEntered || !level) co_return;
    const int next = level->cutSceneCount;
    if (next < 0) {
        Log::Debug("GameManager: cutscene " + std::to_string(next) + " is outside the " +
                   std::to_string(level->levelCutScenes.size()) + " cutscenes");
        co_return;
    }
    if (next < static_cast<int>(level->levelCutScenes.size())) {
        const CutSceneSetup& cutscene = level->levelCutScenes[static_cast<std::size_t>(next)];
        level->EnableCutScene(cutscene.cutsceneObj.Get(), cutscene.duration);
    }
}

void GameManager::OnObjectiveOKButton() {
    if (SoundManager* sm = Sounds()) sm->PlayOnButtonSound();
    if (!objectiveContainer || !objectiveContainer->ActiveSelf()) return;
    objectiveContainer->SetActive(false);
    Show(inGameScreen, true);
    if (state != GameplayScreens::CutScene) {
        if (hasEntered) {
            SetVehicleConstraints(RigidbodyConstraints::None);
            Show(vehicleCanvas, true);
        } else {
            Show(characterCanvas, true);
        }
    }
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        ads->HideBanner(Banner::SmallTop);
        ads->ShowBanner(Banner::SmallTopLeft);
    }
}

void GameManager::DisplayVintage(const Asset<Texture>& _color) {
    UiImage* image = vintageImage.Get();
    if (!image) return Missing("vintageImage");
    Object& splash = image->GetObject();
    if (splash.ActiveSelf()) return;  // one splash at a time
    if (SoundManager* sm = Sounds()) sm->PlayCoinPickupSound();
    image->sprite = _color;
    splash.SetActive(true);
    if (splash.ActiveInHierarchy()) StartSequence(DisableVintageScreen());
}

Sequence GameManager::DisableVintageScreen() {
    co_await Wait(0.25);
    if (vintageImage) vintageImage->GetObject().SetActive(false);
}

// ---------------------------------------------------------------- registration

void RegisterGameManagerTypes() {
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
        .Field("state", &G::state)
        .Field("inGameScreen", &G::inGameScreen)
        .Field("pauseScreen", &G::pauseScreen)
        .Field("failScreen", &G::failScreen)
        .Field("winScreen", &G::winScreen)
        .Field("adsLoadingScreen", &G::adsLoadingScreen)
        .Field("loadingScreen", &G::loadingScreen)
        .Field("cutSceneScreen", &G::cutSceneScreen)
        .Field("characterCanvas", &G::characterCanvas)
        .Field("vehicleCanvas", &G::vehicleCanvas)
        .Field("dialogueCanvas", &G::dialogueCanvas)
        .Field("timeController", &G::timeController)
        .Field("useTimer", &G::useTimer)
        .Field("timerContainer", &G::timerContainer)
        .Field("timeRunning", &G::timeRunning)
        .Field("setupScriptable", &G::setupScriptable)
        .Field("environmentObj", &G::environmentObj)
        .Field("characterObj", &G::characterObj)
        .Field("farmingLevelsParentObj", &G::farmingLevelsParentObj)
        .Field("tugOfWarLevelsParentObj", &G::tugOfWarLevelsParentObj)
        .Field("vehiclesParentObj", &G::vehiclesParentObj)
        .Field("selectedEnvironment", &G::selectedEnvironment)
        .Field("selectedLevel", &G::selectedLevel)
        .Field("levelWinReward", &G::levelWinReward)
        .Field("reward", &G::reward)
        .Field("totalReward", &G::totalReward)
        .Field("levelSelectScriptables", &G::levelSelectScriptables)
        .Field("levelNumber", &G::levelNumber)
        .Field("selectedMode", &G::selectedMode)
        .Field("vehicleNumber", &G::vehicleNumber)
        .Field("levelCoins", &G::levelCoins)
        .Field("sfxVolume", &G::sfxVolume)
        .Field("musicVolume", &G::musicVolume)
        .Field("levelInfo", &G::levelInfo)
        .Field("currentLevelSelectSO", &G::currentLevelSelectSO)
        .Field("showAds", &G::showAds)
        .Field("addCoins", &G::addCoins)
        .Field("winPanelStateEnabled", &G::winPanelStateEnabled)
        .Field("showWinPanel", &G::showWinPanel)
        .Field("farmingProgress", &G::farmingProgress)
        .Field("vehicleCamera", &G::vehicleCamera)
        .Field("vehicleMainCamera", &G::vehicleMainCamera)
        .Field("selectedVehicle", &G::selectedVehicle)
        .Field("selectedVehicleController", &G::selectedVehicleController)
        .Field("farmInteraction", &G::farmInteraction)
        .Field("selectedVehicleIdleVolume", &G::selectedVehicleIdleVolume)
        .Field("selectedVehicleMinVolume", &G::selectedVehicleMinVolume)
        .Field("selectedVehicleMaxVolume", &G::selectedVehicleMaxVolume)
        .Field("vehicleAudioListener", &G::vehicleAudioListener)
        .Field("hasEntered", &G::hasEntered)
        .Field("textureMaterialScriptables", &G::textureMaterialScriptables)
        .Field("characterCamera", &G::characterCamera)
        .Field("characterAudioListener", &G::characterAudioListener)
        .Field("controls", &G::controls)
        .Field("enginestartButton", &G::enginestartButton)
        .Field("engineStopButton", &G::engineStopButton)
        .Field("blackScreenEffectCG", &G::blackScreenEffectCG)
        .Field("isFaded", &G::isFaded)
        .Field("vintageImage", &G::vintageImage)
        .Field("blueSplash", &G::blueSplash)
        .Field("greenSplash", &G::greenSplash)
        .Field("redSplash", &G::redSplash)
        .Field("objectiveContainer", &G::objectiveContainer)
        .Field("objectiveText", &G::objectiveText)
        .Field("counterDuration", &G::counterDuration)
        .Field("totalWinRewardText", &G::totalWinRewardText)
        .Field("winTimeText", &G::winTimeText)
        .Field("coinText", &G::coinText)
        .Field("inResume", &G::inResume)
        .Field("inCutScene", &G::inCutScene)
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
        .Op("OnRestartButton", &G::OnRestartButton)
        .Op("OnNextButton", &G::OnNextButton)
        .Op("DisplayDialogue", &G::DisplayDialogue)
        .Op("OnObjectiveOKButton", &G::OnObjectiveOKButton);
}

}  // namespace furrow
