// The registration hub: every folder's types, each registered once, under the names scene files
// use, with the operations scenes bind (buttons, sliders, animation events, timed calls).
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace furrow::test {
namespace {

// Registers the game's types and then questions the global registry by the string names that scene
// files hold. Both tests begin with RegisterEverythingOnce, so either can run alone or first. One
// looks up a few names and makes a component from each type that has a factory; the other walks a
// table of types, grouped by folder, with operations that must be bound to them. A listed type or
// operation that is renamed in the game has to be renamed in that table too.
void RegisterEverythingOnce() {
    Log::SetEchoToStderr(false);
    // Once per process, as the app does; what it logged is kept for repeated runs.
    static const std::vector<std::string> lines = [] {
        // Opened before the call, so that it is listening while the types register.
        LogCapture log;
        RegisterAllTypes();
        return log.Lines();
    }();
    // Stands outside the static's initializer, so a complaint from the registry fails each test
    // that calls this, not just the first. Lines without the registry's prefix are ignored.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Type registry"), std::string::npos) << line;
}

TEST(GameTypes, EveryFolderRegistersItsOwnTypesOnce) {
    RegisterEverythingOnce();
    // EXPECT lets one run report every missing name instead of stopping at the first.
    for (const char* name : {"Camera", "Texture", "Button", "VehicleController", "GameManager",
                             "FarmInteraction", "TypeWriterUI", "SoundManager"})
        EXPECT_NE(TypeRegistry::Global().Find(name), nullptr) << name;
    // A component made by its name is of the type registered under it (abstract bases such
    // as Collider make none).
    for (const TypeInfo* type : TypeRegistry::Global().All()) {
        // The factory is tested before it is called because abstract bases have none; records are
        // passed over as well.
        if (type->isComponent && type->makeComponent) {
            // Compares addresses, not names: the new component must lead back to the very entry
            // whose factory made it.
            EXPECT_EQ(type->makeComponent()->Type(), type) << type->name;
        }
    }
}

// The game's components and records by folder, each with the operations its scenes call by name
// ("Op/2": an operation taking two arguments; a bare name takes one or none).
TEST(GameTypes, ScenesFindTheGamesTypesAndTheirOperationsByName) {
    RegisterEverythingOnce();
    // One row of the table. A component needs just a name and its operations, since record
    // defaults to false; a plain data type such as Bundle sets it to true.
    struct Type {
        const char* name;
        std::vector<const char*> ops;
        bool record = false;
    };
    // Names are matched letter for letter, so entries such as "Reseter" and "OnAnimatonEvent" must
    // keep the spelling they are registered under. The operation lists need not be complete:
    // something registered but not listed here goes unnoticed, as with SoundManager, where three
    // of its many sounds stand for the rest. A row with an empty list still checks the type's name
    // and kind.
    const std::pair<const char*, std::vector<Type>> folders[] = {
        {"core",
         {{"SetupSO", {}, true},
          {"LevelSelectSO", {}, true},
          {"VehicleSpecsSO", {}, true},
          {"EngineCameraSO", {}, true},
          {"DialogueSO", {}, true},
          {"TextureMaterialSO", {}, true},
          {"MovePathUpdateManager", {}}}},
        {"gameplay",
         {{"GameManager",
           {"OnPauseButton", "OnResumeButton", "OnHomeButton", "OnEngineStartButton",
            "OnEngineStopButton", "OnRestartButton", "OnNextButton", "OnObjectiveOKButton",
            "UpdateGameplayState", "LevelWin", "LevelFailed", "DisplayDialogue", "EnterExit",
            "FadeScreen", "SetVehicleTransform", "LevelPaused", "LevelResume"}},
          {"LevelInfo", {}},
          {"CutSceneSetup", {}, true},
          {"TimerController", {"TimeRunningState"}}}},
        {"farming",
         {{"FarmableCell", {}},
          {"Spawner", {"InstantiateObject"}},
          {"TrailerInteraction", {"LoadBundle01", "LoadBundle02"}},
          {"Bundle", {}, true},
          {"FarmingTool", {"PlayAnimation"}},
          {"ToolActivator", {}},
          {"FarmInteraction", {}},
          {"GridGenerator", {"GenerateGrid"}},
          {"GridGeneratorEditor", {"Recreate", "Destroy"}},
          {"FinishFarming", {}},
          {"SimpleLevelWin", {"LevelWin"}},
          {"VehicleEnter", {}},
          {"TractorDisabler", {}},
          {"Reseter", {}},
          {"OceanEffector", {"OnOceanEnter", "OnOceanExit"}},
          {"OceanInteractor", {}},
          {"TyreWaterEffect", {}},
          {"FarmerAnimator", {}},
          {"ScaredOfHorse", {"OnAnimatonEvent"}},
          {"SoundOnAnimEvent", {"OnAnimatonEvent"}},
          {"DrawGizmos", {}}}},
        {"guidance",
         {{"LineRendererPathDrawer", {}}, {"UM_EditorPath", {}}, {"UM_MovePathScript", {}}}},
        {"frontend",
         {{"MenuScreenController", {}},
          {"MenuScreenManager", {"SwitchCanvas"}},
          {"MenuScreenSwitcher", {"OnButtonClicked"}},
          {"MenuButtonController", {"OnButtonClicked"}},
          {"MenuManager", {"UpdateTotalCoins", "OpenURL", "FallSound"}},
          {"ModeSelect", {"OnModeSelect"}},
          {"LevelSelect", {"SelectLevel", "ScrollRectSound"}},
          {"LevelDetails", {}, true},
          {"Loading", {"ShowLoadingText"}},
          {"DemoLoading", {}},
          {"VerticalSceneLoader", {}},
          {"SceneLoader", {"OnLoad"}},
          {"SceneLoad", {}},
          {"PlayAnimationFromController",
           {"PlayAnimation", "PlayAnimationWithDelay", "PlayAnimationWithDelay/2",
            "PlayAnimationAfterPreviousAnimation"}},
          {"PanelSwitchAnimator", {"ToggleObjectAnimation/3"}}}},
        {"garage",
         {{"VehicleSelection",
           {"OnIncrementButton", "OnDecrementButton", "OnBuyButton", "OnSelectButton"}},
          {"VehicleDetails", {}, true},
          {"CarSpecsUI", {}},
          {"OnDragCameraRotater", {}},
          {"UIDrag", {"OnBackButton"}},
          {"ObjectRotator", {}},
          {"ObjectUIDrag", {}},
          {"PinchAndZoom", {}},
          {"DragAndRotate", {}}}},
        {"settings_audio",
         {{"Settings",
           {"OnMusicSlider", "OnSFXSlider", "OnMusicMute", "OnSFXMute", "OnSetAudio",
            "SetGameAudio", "OnToggleControls", "OnChangeQualitySetting", "OnCameraFarSlider",
            "OnSettingTypeButton", "OnOKButton", "AutoAA", "CheckSelectedUI"}},
          {"SoundManager", {"PlayOnButtonSound", "PlayNextBGSong", "PlayHornSound"}},
          {"SetAudioVolume", {}},
          {"GarageSoundManager", {"GarageAudioActive"}},
          {"MobileControlButtons",
           {"OnCycleControlButton", "OnChangeControlButton", "ChangeToTouchScreen",
            "ChangeToSteeringWheel", "ChangeToGyro", "ChangeToJoystick"}}}},
        {"presentation",
         {{"TypeWriterUI", {}},
          {"CustomEvents", {}},
          {"LookAtCamera", {"LookCam"}},
          {"CameraBlendUtility", {"ChangeBlendTime"}},
          {"DetectTouchInput", {}},
          {"ProfileReader", {}}}},
    };
    // The folder only groups the rows and labels a failure; the lookup goes by type name alone, in
    // one registry for all folders.
    for (const auto& [folder, types] : folders) {
        SCOPED_TRACE(folder);
        for (const Type& t : types) {
            const TypeInfo* info = TypeRegistry::Global().Find(t.name);
            // ASSERT, because info is dereferenced next. One missing type therefore ends the whole
            // test, and the rows after it stay unchecked until it is found.
            ASSERT_NE(info, nullptr) << t.name;
            // Works in both directions: a record registered as a component fails just as a
            // component registered as a record does.
            EXPECT_EQ(info->isComponent, !t.record) << t.name;
            for (const std::string op : t.ops) {
                const std::size_t slash = op.find('/');
                // "PlayAnimationWithDelay/2" has its slash at index 22, so the text after it gives
                // 2 arguments. "PlayAnimationWithDelay" has none and is asked for with 1. Both are
                // listed because the two forms are looked up separately.
                const std::size_t arguments =
                    slash == std::string::npos ? 1 : std::stoul(op.substr(slash + 1));
                // Without a slash the position is npos, and substr then returns the whole name, so
                // one expression serves both forms. A bare name is asked for with one argument
                // even if the method takes none: PlayHornSound() must be found that way just like
                // GarageAudioActive(bool).
                EXPECT_NE(info->FindOp(op.substr(0, slash), arguments), nullptr)
                    << t.name << "." << op;
            }
        }
    }
}

}  // namespace
}  // namespace furrow::test
