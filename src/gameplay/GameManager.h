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
    GameplayScreens state = GameplayScreens::None;
    Ref<Object> inGameScreen;
    Ref<Object> pauseScreen;
    Ref<Object> failScreen;
    Ref<Object> winScreen;
    Ref<Object> adsLoadingScreen;
    Ref<Object> loadingScreen;  // carries the level scene's loading screen
    Ref<Object> cutSceneScreen;
    Ref<Object> characterCanvas;  // on-foot controls
    Ref<Object> vehicleCanvas;    // driving controls
    Ref<Object> dialogueCanvas;   // holds the objective box
    Ref<TimerController> timeController;
    bool useTimer = false;       // copied from the level at set-up
    Ref<Object> timerContainer;  // optional
    bool timeRunning = false;    // the timer counts down only while set
    Asset<SetupSO> setupScriptable;
    Ref<Object> environmentObj;
    Ref<Object> characterObj;             // the farmer
    Ref<Object> farmingLevelsParentObj;   // child i is farming level i
    Ref<Object> tugOfWarLevelsParentObj;  // child i is tug-of-war level i
    Ref<Object> vehiclesParentObj;        // the vehicle models
    Ref<Object> selectedEnvironment;
    Ref<Object> selectedLevel;
    int levelWinReward = 1000;  // coins paid for every win; the mode's list sets each level's
    int reward = 0;             // coins of the current win
    int totalReward = 0;        // coin total after the current win
    std::vector<Asset<LevelSelectSO>> levelSelectScriptables;  // by mode index
    int levelNumber = 0;
    int selectedMode = 0;      // 0 farming, 1 tug of war
    int vehicleNumber = 0;     // garage vehicle index
    int levelCoins = 0;        // extra coins of this level scene, paid with every win
    float sfxVolume = 0.0f;    // 0..1, read at creation
    float musicVolume = 0.0f;  // 0..1, read at creation
    Ref<LevelInfo> levelInfo;
    Asset<LevelSelectSO> currentLevelSelectSO;
    bool showAds = false;               // a win or a fail has claimed the end of the level
    bool addCoins = false;              // the win's coins are paid
    bool winPanelStateEnabled = false;  // the win delay has started
    bool showWinPanel = false;          // the win screen has been shown
    Ref<Slider> farmingProgress;        // field progress, 0..1
    Ref<VehicleCamera> vehicleCamera;
    Ref<Camera> vehicleMainCamera;
    Ref<Object> selectedVehicle;
    Ref<VehicleController> selectedVehicleController;
    Ref<FarmInteractionBase> farmInteraction;
    float selectedVehicleIdleVolume = 0.0f;  // the vehicle's own engine volumes, 0..1
    float selectedVehicleMinVolume = 0.0f;
    float selectedVehicleMaxVolume = 0.0f;
    Ref<AudioListener> vehicleAudioListener;
    VehicleSceneRegistry* sceneManager = nullptr;  // the world's, outlives the scene
    bool hasEntered = false;                       // the player sits in the vehicle
    std::vector<Asset<TextureMaterialSO>> textureMaterialScriptables;  // six paint sets
    Ref<Camera> characterCamera;
    Ref<AudioListener> characterAudioListener;
    Ref<Object> controls;  // driving widgets, shown once the engine runs
    Ref<Object> enginestartButton;
    Ref<Object> engineStopButton;
    Ref<CanvasGroup> blackScreenEffectCG;
    bool isFaded = false;
    Ref<UiImage> vintageImage;  // full-screen colour splash
    Asset<Texture> blueSplash;
    Asset<Texture> greenSplash;
    Asset<Texture> redSplash;
    Ref<Object> objectiveContainer;
    Ref<Text> objectiveText;
    float counterDuration = 0.5f;  // seconds of each reward count-up, unscaled
    Ref<Text> totalWinRewardText;
    Ref<Text> winTimeText;
    Ref<Text> coinText;
    Ref<Text> failReasonText;  // optional: the fail screen's line saying why the level was lost
    bool inResume = false;
    bool inCutScene = false;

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
