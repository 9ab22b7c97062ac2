// Winning, failing, restart and next level.
#include "gameplay/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/PrefKeys.h"
#include "gameplay/GameManagerDetail.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {

using gameplay_detail::Show;
using gameplay_detail::Sounds;
using gameplay_detail::SwitchBanner;

namespace {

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

// ---------------------------------------------------------------- end of the level

void GameManager::LevelWin() {
    // The win screen is up: a late call (a field's last cells, a second delivery) has nothing
    // left to pay, and starting the delay again would apply None and take the screen down.
    if (showWinPanel) return;
    if (SoundManager* sm = Sounds(GetWorld())) sm->ChangeVolume(0.0f, sfxVolume);
    VehicleVolume(0.0f, 0.0f, 0.0f);
    Preferences& prefs = GetWorld().Prefs();
    // The coins of the win and the unlock it earns reach the file together or not at all.
    std::optional<Preferences::Batch> together(std::in_place, prefs);
    if (!addCoins) {
        if (SoundManager* sm = Sounds(GetWorld())) sm->PlayLevelWinSound();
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
    together.reset();
    StartSequence(
        LevelWinStateDelay(levelInfo ? levelInfo->winDelay : LevelInfo::kDefaultWinDelay));
}

// Harder levels pay more: the mode's list gives each level its coins; a level it does not
// cover keeps the scene's amount.
void GameManager::ApplyLevelReward() {
    const LevelSelectSO* mode = currentLevelSelectSO.Get();
    if (!mode || mode->levelRewards.empty()) return;
    if (const std::optional<int> coins = LevelReward(*mode, levelNumber))
        levelWinReward = *coins;
    else
        Log::Info("GameManager: level " + std::to_string(levelNumber) + " of " +
                  currentLevelSelectSO.path + " has no reward of its own; it pays " +
                  std::to_string(levelWinReward));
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
    if (SoundManager* sm = Sounds(GetWorld())) sm->ChangeVolume(musicVolume, sfxVolume);
    TimeToggle(false, 1.0f);
    if (showAds) co_return;  // a fail has claimed the end
    showAds = true;
    showWinPanel = true;
    state = GameplayScreens::Win;
    UpdateGameplayState();
    StartSequence(RewardCounter());
    EndScreenShown("Completed ");
}

// What the win and the fail screen do once shown. The objective box closes: a line still open
// or typing would come back with the dialogue canvas over the end screen and stay there, typed
// no further at time scale 0.
void GameManager::EndScreenShown(const std::string& event) {
    HideLevelObjects();
    Show(objectiveContainer, false);
    if (Reachable()) LogLevelEvent(event);
    SwitchBanner(GetWorld(), Banner::SmallTopLeft, Banner::SmallTop);
}

void GameManager::HideLevelObjects() {
    Show(selectedVehicle, false);
    Show(selectedLevel, false);
    Show(selectedEnvironment, false);
}

// The counters run in unscaled time: the win screen has stopped scaled time. The time left is
// counted only for a level that ran the clock: the one clock of the scene keeps its own time
// in the others, which the level never showed.
Sequence GameManager::RewardCounter() {
    auto timed = [this] { return timerContainer && timeController && winTimeText && useTimer; };
    for (float t = 0.0f; t < counterDuration;) {
        const float f = t / counterDuration;
        if (coinText) coinText->text = std::to_string(LerpFloor(0.0, reward, f));
        if (timed()) winTimeText->text = std::to_string(LerpFloor(0.0, timeController->time, f));
        t += GetTime().UnscaledDeltaTime();
        co_await NextFrame();
    }
    if (coinText)
        coinText->text = std::to_string(reward);
    else
        Missing("coinText");
    if (timed() && timeController->timerText) winTimeText->text = timeController->timerText->text;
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

void GameManager::LevelFailedBecause(std::string reason) {
    // Only the fail that claims the end names its reason; a later one changes nothing.
    if (!showAds && failReasonText) failReasonText->text = std::move(reason);
    LevelFailed();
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
    EndScreenShown("Failed ");
}

void GameManager::OnRestartButton() {
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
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
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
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

}  // namespace furrow
