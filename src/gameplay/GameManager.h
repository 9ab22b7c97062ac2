#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/GameData.h"
#include "core/Singleton.h"
#include "gameplay/FarmingParts.h"
#include "platform/animation/Tween.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Texture.h"

namespace furrow {

class AudioListener;
class Camera;
class CanvasGroup;
class LevelInfo;
class Slider;
class Text;
class TimerController;
class UiImage;
class VehicleCamera;
class VehicleController;
class VehicleSceneRegistry;

// The session's states; each but None shows exactly one of the level's screens.
enum class GameplayScreens : std::int32_t {
    None = 0,
    Resume = 1,  // normal play
    Pause = 2,
    Win = 3,
    Fail = 4,
    CutScene = 5,
    AdsLoading = 6,
    Loading = 7,
};

// The level scene's controller: builds the chosen level, vehicle and farmer, runs the state
// machine of the level's screens, the engine, the objective box and cutscenes, and the end of
// the level with its coins, unlocks, ads and analytics.
class GameManager : public Singleton<GameManager> {
public:
    FURROW_FIELDS(GameManager);
    FURROW_FIELD(GameplayScreens, state) = GameplayScreens::None;
    FURROW_FIELD(Ref<Object>, inGameScreen);
    FURROW_FIELD(Ref<Object>, pauseScreen);
    FURROW_FIELD(Ref<Object>, failScreen);
    FURROW_FIELD(Ref<Object>, winScreen);
    FURROW_FIELD(Ref<Object>, adsLoadingScreen);
    FURROW_FIELD(Ref<Object>, loadingScreen);  // carries the level scene's loading screen
    FURROW_FIELD(Ref<Object>, cutSceneScreen);
    FURROW_FIELD(Ref<Object>, characterCanvas);  // on-foot controls
    FURROW_FIELD(Ref<Object>, vehicleCanvas);    // driving controls
    FURROW_FIELD(Ref<Object>, dialogueCanvas);   // holds the objective box
    FURROW_FIELD(Ref<TimerController>, timeController);
    FURROW_FIELD(bool, useTimer) = false;       // copied from the level at set-up
    FURROW_FIELD(Ref<Object>, timerContainer);  // optional
    FURROW_FIELD(bool, timeRunning) = false;    // the timer counts down only while set
    FURROW_FIELD(Asset<SetupSO>, setupScriptable);
    FURROW_FIELD(Ref<Object>, environmentObj);
    FURROW_FIELD(Ref<Object>, characterObj);             // the farmer
    FURROW_FIELD(Ref<Object>, farmingLevelsParentObj);   // child i is farming level i
    FURROW_FIELD(Ref<Object>, tugOfWarLevelsParentObj);  // child i is tug-of-war level i
    FURROW_FIELD(Ref<Object>, vehiclesParentObj);        // the vehicle models
    FURROW_FIELD(Ref<Object>, selectedEnvironment);
    FURROW_FIELD(Ref<Object>, selectedLevel);
    // Coins paid for every win; the mode's list sets each level's
    FURROW_FIELD(int, levelWinReward) = 1000;
    FURROW_FIELD(int, reward) = 0;       // coins of the current win
    FURROW_FIELD(int, totalReward) = 0;  // coin total after the current win
    FURROW_FIELD(std::vector<Asset<LevelSelectSO>>, levelSelectScriptables);  // by mode index
    FURROW_FIELD(int, levelNumber) = 0;
    FURROW_FIELD(int, selectedMode) = 0;    // 0 farming, 1 tug of war
    FURROW_FIELD(int, vehicleNumber) = 0;   // garage vehicle index
    FURROW_FIELD(int, levelCoins) = 0;      // extra coins of this level scene, paid with every win
    FURROW_FIELD(float, sfxVolume) = 0.0f;  // 0..1, read at creation
    FURROW_FIELD(float, musicVolume) = 0.0f;  // 0..1, read at creation
    FURROW_FIELD(Ref<LevelInfo>, levelInfo);
    FURROW_FIELD(Asset<LevelSelectSO>, currentLevelSelectSO);
    FURROW_FIELD(bool, showAds) = false;   // a win or a fail has claimed the end of the level
    FURROW_FIELD(bool, addCoins) = false;  // the win's coins are paid
    FURROW_FIELD(bool, winPanelStateEnabled) = false;  // the win delay has started
    FURROW_FIELD(bool, showWinPanel) = false;          // the win screen has been shown
    FURROW_FIELD(Ref<Slider>, farmingProgress);        // field progress, 0..1
    FURROW_FIELD(Ref<VehicleCamera>, vehicleCamera);
    FURROW_FIELD(Ref<Camera>, vehicleMainCamera);
    FURROW_FIELD(Ref<Object>, selectedVehicle);
    FURROW_FIELD(Ref<VehicleController>, selectedVehicleController);
    FURROW_FIELD(Ref<FarmInteractionBase>, farmInteraction);
    // The vehicle's own engine volumes, 0..1
    FURROW_FIELD(float, selectedVehicleIdleVolume) = 0.0f;
    FURROW_FIELD(float, selectedVehicleMinVolume) = 0.0f;
    FURROW_FIELD(float, selectedVehicleMaxVolume) = 0.0f;
    FURROW_FIELD(Ref<AudioListener>, vehicleAudioListener);
    VehicleSceneRegistry* sceneManager = nullptr;  // the world's, outlives the scene
    FURROW_FIELD(bool, hasEntered) = false;        // the player sits in the vehicle
    // Six paint sets
    FURROW_FIELD(std::vector<Asset<TextureMaterialSO>>, textureMaterialScriptables);
    FURROW_FIELD(Ref<Camera>, characterCamera);
    FURROW_FIELD(Ref<AudioListener>, characterAudioListener);
    FURROW_FIELD(Ref<Object>, controls);  // driving widgets, shown once the engine runs
    FURROW_FIELD(Ref<Object>, enginestartButton);
    FURROW_FIELD(Ref<Object>, engineStopButton);
    FURROW_FIELD(Ref<CanvasGroup>, blackScreenEffectCG);
    FURROW_FIELD(bool, isFaded) = false;
    FURROW_FIELD(Ref<UiImage>, vintageImage);  // full-screen colour splash
    FURROW_FIELD(Asset<Texture>, blueSplash);
    FURROW_FIELD(Asset<Texture>, greenSplash);
    FURROW_FIELD(Asset<Texture>, redSplash);
    FURROW_FIELD(Ref<Object>, objectiveContainer);
    FURROW_FIELD(Ref<Text>, objectiveText);
    FURROW_FIELD(float, counterDuration) = 0.5f;  // seconds of each reward count-up, unscaled
    FURROW_FIELD(Ref<Text>, totalWinRewardText);
    FURROW_FIELD(Ref<Text>, winTimeText);
    FURROW_FIELD(Ref<Text>, coinText);
    // Optional: the fail screen's line saying why the level was lost
    FURROW_FIELD(Ref<Text>, failReasonText);
    FURROW_FIELD(bool, inResume) = false;
    FURROW_FIELD(bool, inCutScene) = false;

    // ---- states and screens
    void UpdateGameplayState();
    void TimeToggle(bool _timeState, float _timeScale);
    void FadeScreen(float _fadeTime);  // seconds
    void LevelPaused();
    void LevelResume();
    void Loading();
    void OnPauseButton() { LevelPaused(); }
    void OnResumeButton() { LevelResume(); }
    void OnHomeButton() { Loading(); }

    // ---- set-up, vehicle and engine
    void SpawnLevel();
    void SpawnVehicle();
    void SpawnFarmer();
    void EnterExit(bool _enter);
    void ToggleVehicleEngine(bool _state);
    void OnEngineStartButton();
    void OnEngineStopButton();
    void VehicleVolume(float _idle, float _min, float _max);  // 0..1 each
    void SetVehicleTransform(Object* _transform);
    Object* Character() const { return characterObj.Get(); }
    Object* Vehicle() const { return selectedVehicle.Get(); }

    // ---- end of the level
    void LevelWin();
    void LevelFailed();
    // A fail that says why on the fail screen, if it is the one that ends the level.
    void LevelFailedBecause(std::string reason);
    void OnRestartButton();
    void OnNextButton();

    // ---- objectives
    void DisplayDialogue(std::string dialogue);
    void OnObjectiveOKButton();
    void DisplayVintage(const Asset<Texture>& _color);

protected:
    // The level scene's set-up, in the order its parts depend on each other.
    void OnCreated() override;
    void OnDestroyed() override;

private:
    friend class LevelInfo;

    void EnableEnvironment();
    void EnableLevel(Object* levelsParent);
    void LevelSetup();
    int PaintVehicle();  // the model's child index
    void ApplyPaint(int paintSet);
    void UnlockLevel(int level, int count, const std::string& key);
    void ApplyLevelReward();
    void SetVehicleConstraints(RigidbodyConstraints constraints);
    void RestoreVehicleVolume();
    void ApplyCurrentView(bool enabled);
    void HideLevelObjects();
    void EndScreenShown(const std::string& event);
    void LogLevelEvent(const std::string& name);
    void ReloadLevel();
    void AdvanceLevel(bool resetMode);
    bool Reachable() const;
    void CheckSceneReferences();
    // A required reference found empty: one log line per field and controller.
    void Missing(const char* field);

    Sequence InterstitialSteps();
    Sequence ResumeInterstitial();
    Sequence LoadingScreen();
    Sequence RestartInterstitial();
    Sequence NextLevelInterstitial();
    Sequence StartVehicleEngine();
    Sequence LevelWinStateDelay(float delay);
    Sequence RewardCounter();
    Sequence TotalRewardCounter();
    Sequence FailedState();
    Sequence Dialogue(std::string dialogue);
    Sequence DisableVintageScreen();

    TweenHandle fade_;
    std::unordered_set<std::string> missingReported_;
    int badStateReported_ = -1;
    Subscription onUpdate_;  // the update tick, from the level's start
};

void RegisterGameManagerTypes();

}  // namespace furrow
