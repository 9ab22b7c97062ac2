/*
 * Drives a GameManager through loading, state changes, ad waits, fades and vehicle use, and checks
 * what it leaves in the scene. A typical test builds a GameplayRig, calls Load with mode, level
 * and vehicle, sets fields or presses buttons, steps frames, and then reads scene objects, the
 * clock and the recorded ad, sound and analytics calls. UpdateGameplayState applies the current
 * state at once, and the world's tick applies it again some frames later, so a value set by hand
 * may be overwritten by stepping. The order of checks and steps therefore matters: checks before a
 * step cover immediate effects.
 */
#include "gameplay/GameplayRig.h"

#include "core/MovePathUpdateManager.h"
#include "farming/FarmInteraction.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/services/CameraShaker.h"

namespace furrow {
namespace {

using test::GameplayRig;
using Calls = std::vector<std::string>;
// What the engine stop button leaves on the vehicle: it can't slide sideways or forward, while its
// height and rotation stay free. The start sequence lifts it again.
constexpr RigidbodyConstraints kFreezeXZ =
    RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ;

TEST(GameManagerCreation, FarmingLevelStartsOnFootWithTheVehicleParked) {
    GameplayRig rig;
    GameManager* gm = rig.Load(0, 0, 0);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->state, GameplayScreens::Resume);
    EXPECT_FALSE(gm->hasEntered);
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(gm->currentLevelSelectSO->prefName, "FarmingLevelsUnlocked");
    // The whole list is compared, so an extra call, a missing one or a different order fails too.
    EXPECT_EQ(rig.ads->Calls(), (Calls{"HideAllBanners()", "ShowBanner(SmallTopLeft)"}));
    EXPECT_EQ(rig.sound->bgAudioSource->clip.path, "gameplay");

    EXPECT_TRUE(rig.Active("Environment"));
    EXPECT_EQ(gm->selectedLevel.Get(), rig.Find("FarmingLevels/Level 0"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 1"));
    EXPECT_FALSE(rig.Active("TugOfWarLevels"));
    EXPECT_FALSE(rig.Active("UI/InGameScreen/TimerContainer")) << "level 0 has no timer";

    // The vehicle waits at its spawn point, asleep, unable to turn, engine off.
    Object* tractor = rig.Find("Vehicles/Tractor A");
    EXPECT_EQ(gm->Vehicle(), tractor);
    EXPECT_TRUE(tractor->ActiveInHierarchy());
    EXPECT_FALSE(rig.Active("Vehicles/Tractor B"));
    EXPECT_NEAR(tractor->Position().x, 10.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the dot product of two equal
    // rotations may be 1 or -1; abs accepts both.
    EXPECT_NEAR(std::abs(glm::dot(tractor->Rotation(),
                                  rig.Find("FarmingLevels/Level 0/VehicleSpawn")->Rotation())),
                1.0f, 1e-5f);
    EXPECT_TRUE(gm->selectedVehicleController->Rigid()->IsSleeping());
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_FALSE(gm->selectedVehicleController->EngineRunning());
    // The manager holds the vehicle's own volumes here while the controller itself is silenced to
    // 0. Starting the engine or resuming copies them back, so they have to be taken before the
    // silencing.
    EXPECT_FLOAT_EQ(gm->selectedVehicleIdleVolume, 0.3f);
    EXPECT_FLOAT_EQ(gm->selectedVehicleMaxVolume, 0.9f);
    EXPECT_EQ(gm->selectedVehicleController->engineIdleVolume, 0.0f) << "engine silenced";
    EXPECT_EQ(gm->farmInteraction.Get(), tractor->GetComponent<FarmInteraction>());
    EXPECT_TRUE(rig.Active("UI/InGameScreen/EngineStart"));
    EXPECT_FALSE(rig.Active("UI/InGameScreen/EngineStop"));
    EXPECT_FALSE(rig.Active("UI/InGameScreen/Controls"));

    // The farmer stands at his point in the on-foot view.
    EXPECT_TRUE(gm->Character()->ActiveInHierarchy());
    EXPECT_NEAR(gm->Character()->Position().x, 14.0f, 1e-4f);
    EXPECT_TRUE(rig.Active("UI/CharacterCanvas"));
    EXPECT_FALSE(rig.Active("UI/VehicleCanvas"));
    EXPECT_TRUE(gm->characterCamera->Enabled());
    EXPECT_FALSE(gm->vehicleMainCamera->Enabled());

    // The level's first frame hides what the level reveals later and opens the start line.
    EXPECT_TRUE(rig.Active("FarmingLevels/Level 0/Field"));
    // Load alone leaves the field visible. Hiding it is the work of the first frames, so the same
    // object is checked on both sides of this step.
    rig.Frames(2);
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/Field"));
    EXPECT_TRUE(rig.Active("FarmingLevels/Level 0/EnterParticles"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/ToolPoint/Particles"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/ToolPoint/Trigger"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/PreToolLine"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/PostToolLine"));
    EXPECT_TRUE(rig.Active("UI/DialogueCanvas/ObjectiveContainer"));
}

// Mode 1 sets hasEntered at once, yet right after Load the on-foot canvas is up and the vehicle
// camera is off. A tick within the next three frames enables the vehicle view without touching the
// on-foot view, so both cameras end up enabled.
TEST(GameManagerCreation, TugOfWarStartsInTheVehicleAndTheTickSwitchesTheView) {
    GameplayRig rig;
    GameManager* gm = rig.Load(1, 0, 1);
    EXPECT_TRUE(gm->hasEntered);
    EXPECT_EQ(gm->currentLevelSelectSO->prefName, "TugOfWarLevelsUnlocked");
    EXPECT_EQ(gm->selectedLevel.Get(), rig.Find("TugOfWarLevels/Level 0"));
    EXPECT_EQ(gm->Vehicle(), rig.Find("Vehicles/Tractor B"));
    EXPECT_FALSE(gm->Character()->ActiveSelf()) << "no farmer spawn point: the farmer stays";
    auto* camera = rig.Find("VehicleCameraRig")->GetComponent<VehicleCamera>();
    EXPECT_EQ(camera->tpsDistance, 15.0f);
    EXPECT_EQ(camera->tpsHeight, 4.0f);
    EXPECT_FALSE(camera->useOrbitInTPSCameraMode);
    EXPECT_FALSE(camera->tpsLockY);
    EXPECT_EQ(camera->tpsOffset, glm::vec3(0.0f, 0.0f, -6.0f));
    EXPECT_FALSE(camera->useOrbitReset);
    // Creation applied Resume before set-up, so the on-foot view came first.
    EXPECT_TRUE(rig.Active("UI/CharacterCanvas"));
    EXPECT_FALSE(gm->vehicleMainCamera->Enabled());
    rig.Frames(3);
    EXPECT_TRUE(rig.Active("UI/VehicleCanvas"));
    EXPECT_TRUE(gm->vehicleMainCamera->Enabled());
    EXPECT_TRUE(gm->vehicleAudioListener->Enabled());
    EXPECT_TRUE(rig.Active("UI/CharacterCanvas")) << "the other view is left as it was";
    EXPECT_TRUE(gm->characterCamera->Enabled());
    // Both full-screen cameras are on: the scene is drawn once, by the one on top.
    auto* graphics =
        rig.world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>()));
    rig.Frames(1);
    EXPECT_EQ(graphics->LastFrame().cameraCount, 1u);
}

// A tug-of-war level's start leaves the farming objects as the scene set them.
TEST(GameManagerCreation, ATugOfWarLevelSkipsTheFarmingStart) {
    GameplayRig rig;
    GameManager* gm = rig.Load(1, 0, 1);
    LevelInfo* level = gm->levelInfo.Get();
    // The field starts active and the marker inactive, the reverse of what a farming start does to
    // such objects: it hides the field and the line and shows the enter particles. If that start
    // ran here, both checks at the end would fail.
    Object* field = rig.world.CreateObject("Field", &level->GetObject());
    Object* marker = rig.world.CreateObject("Marker", &level->GetObject());
    marker->SetActive(false);
    level->farmingArea = field;
    level->preToolLR = field;
    level->enterParticles = marker;
    rig.Frames(2);
    EXPECT_TRUE(field->ActiveSelf());
    EXPECT_FALSE(marker->ActiveSelf());
}

// Each controller leaves the update tick when its scene goes: reloads add no subscribers.
TEST(GameManagerCreation, ReloadsLeaveOneSubscriptionToTheUpdateTick) {
    GameplayRig rig;
    rig.Load();
    // The count after the first load is the baseline, so the test doesn't depend on how many
    // subscribers one scene has. A controller that failed to unsubscribe would raise the count
    // with each of the three reloads.
    const std::size_t subscribed = MovePathUpdateManager::OnUpdate.Count();
    for (int i = 0; i < 3; ++i) {
        rig.world.ReloadActiveScene();
        rig.Frames(2);
    }
    EXPECT_EQ(MovePathUpdateManager::OnUpdate.Count(), subscribed);
}

// Checks which model and which textures a vehicle number selects. In the table, even numbers give
// Tractor A and odd ones, -1 included, give Tractor B; numbers 0 to 3 have paint and the others
// have none. Vehicle 3, for example, must show Tractor B with paint4 on body1 and paint5 on trim1.
TEST(GameManagerCreation, ModelAndPaintTable) {
    struct Case {
        int vehicle;
        const char* model;
        std::vector<std::pair<const char*, const char*>> paints;  // material, texture
    } cases[] = {
        {0, "Tractor A", {{"body0", "paint0"}}},
        {1, "Tractor B", {{"body1", "paint2"}, {"trim1", "paint3"}}},
        {2, "Tractor A", {{"body0", "paint1"}}},
        {3, "Tractor B", {{"body1", "paint4"}, {"trim1", "paint5"}}},
        {4, "Tractor A", {}},
        {7, "Tractor B", {}},
        {-1, "Tractor B", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("vehicle " + std::to_string(c.vehicle));
        // Painting changes the loaded materials, so each case gets its own rig and doesn't start
        // with the paint of the case before.
        GameplayRig rig;
        GameManager* gm = rig.Load(0, 0, c.vehicle);
        EXPECT_EQ(gm->Vehicle(), rig.Find(std::string("Vehicles/") + c.model));
        std::vector<std::string> errors;
        // All three materials are checked in every case, so painting one that belongs to the other
        // model is caught as well.
        for (const char* m : {"body0", "body1", "trim1"}) {
            auto material = rig.assets->Load<Material>(
                std::string("materials/") + m + ".material.json", errors);
            // Stays empty when the case doesn't list this material, which then must have no main
            // texture at all.
            std::string expected;
            for (const auto& [mat, tex] : c.paints)
                if (std::string(mat) == m)
                    expected = std::string("textures/") + tex + ".texture.json";
            EXPECT_EQ(material->mainTexture.path, expected) << m;
        }
    }
}

// A bad mode or level must leave the manager without level and vehicle but still able to run. Both
// ends of the range are tried: with 2 levels the valid indexes are 0 and 1, so 2 and -1 are
// refused.
TEST(GameManagerCreation, IndexesOutsideTheirArraysDoNothingAndSayWhy) {
    struct Case {
        int mode, level, vehicle;
        const char* line;
    } cases[] = {
        {2, 0, 0, "mode 2 has no level list"},
        {0, 2, 0, "level 2 is outside the 2 levels of mode 0"},
        {1, -1, 0, "level -1 is outside the 2 levels of mode 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GameplayRig rig;
        // Capturing starts before Load, since the expected line is written while the manager is
        // being created.
        LogCapture log;
        GameManager* gm = rig.Load(c.mode, c.level, c.vehicle);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_FALSE(gm->levelInfo);
        EXPECT_FALSE(gm->Vehicle()) << "no level, no spawn point";
        // Enough frames for the tick to run with no level and no vehicle set, which must not
        // crash.
        rig.Frames(6);
        gm->LevelWin();  // nothing to unlock in, nothing read out of range
        rig.Frames(3);
    }
    // Fewer paint sets than the table names: the missing ones are skipped with a line each.
    GameplayRig rig;
    GameManager* gm = rig.Load(0, 0, 0);
    // Four sets leave the indexes 0 to 3. Vehicle 3 uses sets 4 and 5, so both are out of range
    // and each must give its own line, while the model is still chosen.
    gm->textureMaterialScriptables.resize(4);
    // Load has already spawned vehicle 0, so the new number takes effect only through the direct
    // call to SpawnVehicle below.
    gm->vehicleNumber = 3;
    LogCapture log;
    gm->SpawnVehicle();
    EXPECT_EQ(log.Count("paint set 4 is outside the 4 paint sets"), 1);
    EXPECT_EQ(log.Count("paint set 5 is outside the 4 paint sets"), 1);
    EXPECT_EQ(gm->Vehicle(), rig.Find("Vehicles/Tractor B"));
}

// Every row of the state table, on foot and in the vehicle, with and without the level timer.
TEST(GameManagerStates, EachStateAppliesItsRow) {
    // What a state does to the camera and audio listener of the current view: Leave keeps them as
    // they are, the other two switch them on or off.
    enum View { Leave, Enable, Disable };
    struct Row {
        GameplayScreens state;
        bool timerRuns;
        float timeScale;
        const char* screen;  // the one screen shown, or null
        bool currentCanvas;  // the current view's control canvas is shown
        bool dialogue;
        View view;
    } rows[] = {
        {GameplayScreens::None, true, 1, nullptr, false, false, Enable},
        {GameplayScreens::Resume, true, 1, "InGameScreen", true, true, Enable},
        {GameplayScreens::Pause, false, 0, "PauseScreen", false, true, Leave},
        {GameplayScreens::Win, false, 0, "WinScreen", false, true, Leave},
        {GameplayScreens::Fail, false, 0, "FailScreen", false, true, Leave},
        {GameplayScreens::CutScene, false, 1, "CutSceneScreen", false, true, Disable},
        {GameplayScreens::AdsLoading, false, 0, "AdsLoadingScreen", false, true, Leave},
        {GameplayScreens::Loading, false, 1, "LoadingScreen", false, true, Leave},
    };
    const char* screens[] = {"InGameScreen",     "PauseScreen",   "FailScreen",    "WinScreen",
                             "AdsLoadingScreen", "LoadingScreen", "CutSceneScreen"};
    GameplayRig rig;
    GameManager* gm = rig.Load();
    // Eight rows with two values each for view, timer and starting value make 64 combinations, all
    // run on the same rig. That works because every flag the checks read is set anew before the
    // state is applied.
    for (const Row& row : rows)
        for (bool entered : {false, true})
            for (bool useTimer : {false, true})
                // What a row leaves as it is, it must leave from either starting value.
                for (bool before : {false, true}) {
                    SCOPED_TRACE(EnumName(row.state) + (entered ? " in the vehicle" : " on foot") +
                                 (useTimer ? ", timed" : "") +
                                 (before ? ", on before" : ", off before"));
                    gm->hasEntered = entered;
                    gm->useTimer = useTimer;
                    // Start from the opposite of what the row sets, so each change shows.
                    for (const char* s : screens) rig.Find(std::string("UI/") + s)->SetActive(true);
                    // The current view follows hasEntered: the vehicle's canvas when entered, the
                    // farmer's otherwise. A state may show only this one.
                    Object* current = (entered ? gm->vehicleCanvas : gm->characterCanvas).Get();
                    Object* other = (entered ? gm->characterCanvas : gm->vehicleCanvas).Get();
                    current->SetActive(!row.currentCanvas);
                    // A row that shows the current canvas must leave the other alone, so the other
                    // is tried both on and off. Any other row must hide both, so it starts
                    // visible.
                    const bool otherBefore = row.currentCanvas ? before : true;
                    other->SetActive(otherBefore);
                    gm->dialogueCanvas->SetActive(!row.dialogue);
                    // Leave is tried from both values. Enable starts from off and Disable from on,
                    // so a state that does nothing can't pass by luck.
                    const bool viewBefore = row.view == Leave ? before : row.view == Disable;
                    gm->characterCamera->SetEnabled(viewBefore);
                    gm->characterAudioListener->SetEnabled(viewBefore);
                    gm->vehicleMainCamera->SetEnabled(viewBefore);
                    gm->vehicleAudioListener->SetEnabled(viewBefore);
                    // The flag starts opposite to the row's value. With useTimer it has to flip;
                    // without it, it has to keep this value, as the check on timeRunning below
                    // expects.
                    gm->timeRunning = !row.timerRuns;
                    // The table holds only the scales 0 and 1, so 0.5 shows whether the state
                    // wrote the scale at all.
                    rig.world.GetTime().SetTimeScale(0.5f);

                    gm->state = row.state;
                    gm->UpdateGameplayState();

                    // A row with a null screen expects false for every name, so None must hide all
                    // seven.
                    for (const char* s : screens)
                        EXPECT_EQ(rig.Active(std::string("UI/") + s),
                                  row.screen && std::string(row.screen) == s)
                            << s;
                    EXPECT_EQ(current->ActiveSelf(), row.currentCanvas);
                    EXPECT_EQ(other->ActiveSelf(), row.currentCanvas && otherBefore)
                        << "Resume leaves the other one";
                    EXPECT_EQ(gm->dialogueCanvas->ActiveSelf(), row.dialogue);
                    EXPECT_EQ(rig.world.GetTime().TimeScale(), row.timeScale);
                    EXPECT_EQ(gm->timeRunning, useTimer ? row.timerRuns : !row.timerRuns);
                    const bool viewAfter = row.view == Leave ? viewBefore : row.view == Enable;
                    Camera* camera = (entered ? gm->vehicleMainCamera : gm->characterCamera).Get();
                    AudioListener* listener =
                        (entered ? gm->vehicleAudioListener : gm->characterAudioListener).Get();
                    EXPECT_EQ(camera->Enabled(), viewAfter);
                    EXPECT_EQ(listener->Enabled(), viewAfter);
                    Camera* otherCamera =
                        (entered ? gm->characterCamera : gm->vehicleMainCamera).Get();
                    EXPECT_EQ(otherCamera->Enabled(), viewBefore)
                        << "only the current view is touched";
                }
}

TEST(GameManagerStates, CutSceneSwitchesBannersOncePerCutsceneAndBadStatesApplyNothing) {
    GameplayRig rig;
    GameManager* gm = rig.Load();
    const Calls cutsceneBanners = {"HideBanner(AdaptiveTop)", "HideBanner(SmallTopLeft)",
                                   "ShowBanner(SmallTop)"};
    rig.ads->Clear();
    gm->state = GameplayScreens::CutScene;
    gm->UpdateGameplayState();
    // The second call applies the same state again. If the inCutScene flag didn't hold the banners
    // back, the list would have six calls instead of three.
    gm->UpdateGameplayState();
    EXPECT_EQ(rig.ads->Calls(), cutsceneBanners);
    EXPECT_TRUE(gm->inCutScene);
    EXPECT_FALSE(gm->inResume);
    gm->state = GameplayScreens::Resume;
    gm->UpdateGameplayState();
    EXPECT_TRUE(gm->inResume);
    EXPECT_FALSE(gm->inCutScene);
    rig.ads->Clear();
    gm->state = GameplayScreens::CutScene;
    gm->UpdateGameplayState();
    EXPECT_EQ(rig.ads->Calls(), cutsceneBanners) << "Resume re-arms the switch";

    LogCapture log;
    gm->state = static_cast<GameplayScreens>(8);
    // A scale that no state in the table uses: if it's still 0.5 after the ticks, the bad state
    // has changed nothing. The cutscene screen shown earlier must stay up for the same reason.
    rig.world.GetTime().SetTimeScale(0.5f);
    gm->UpdateGameplayState();
    rig.Frames(6);  // the tick applies it again
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.5f);
    EXPECT_TRUE(rig.Active("UI/CutSceneScreen"));
    // The direct call and the ticks both meet the bad state, yet it's logged once, so a lasting
    // error doesn't flood the log.
    EXPECT_EQ(log.Count("state 8 is not a state"), 1);
}

// Pause, then resume or go home, with and without network. The interstitial waits count real
// time while the time scale is 0.
TEST(GameManagerStates, PauseResumeAndHomeAroundTheInterstitial) {
    struct Case {
        bool online;
        bool home;
        Calls adsAfter;  // calls of the flow, after the pause's own
        GameplayScreens final;
    } cases[] = {
        {true,
         false,
         {"HideAllBanners()", "ShowInterstitial()", "HideBanner(SmallTop)",
          "ShowBanner(SmallTopLeft)"},
         GameplayScreens::Resume},
        {false, false, {}, GameplayScreens::Resume},
        {true,
         true,
         {"HideAllBanners()", "ShowInterstitial()", "ShowBanner(SmallTop)"},
         GameplayScreens::Loading},
        {false, true, {}, GameplayScreens::Loading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.online ? "online " : "offline ") + (c.home ? "home" : "resume"));
        GameplayRig rig(c.online);
        GameManager* gm = rig.Load();
        rig.Frames(60);  // the start line has closed
        rig.ads->Clear();

        const int buttonPlays = rig.Plays("button");
        gm->OnPauseButton();
        EXPECT_EQ(gm->state, GameplayScreens::Pause);
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
        EXPECT_EQ(gm->selectedVehicleController->engineMaxVolume, 0.0f);
        EXPECT_EQ(rig.ads->Calls(), (Calls{"HideBanner(SmallTopLeft)", "ShowBanner(SmallTop)"}));
        // The space after "Paused" is part of the event name and is compared exactly. Offline, no
        // event is expected.
        const std::vector<AnalyticsEvent> paused = {
            {"Paused ", true, "Mode_Selected: 0", "Level_Number: 0"}};
        EXPECT_EQ(rig.analytics->Events(), c.online ? paused : std::vector<AnalyticsEvent>{});
        rig.Frames(10);
        EXPECT_EQ(rig.Plays("button"), buttonPlays + 1) << "pausing plays the button sound";
        // Drops the banner calls made by the pause, so that adsAfter holds only what resuming or
        // going home adds.
        rig.ads->Clear();

        // Two clocks are read: the scaled one must not move while the ad screen is up, and the
        // real one measures the waits.
        const double scaledBefore = rig.world.GetTime().TimeSinceStart();
        const double start = rig.world.GetTime().RealtimeSinceStartup();
        const int pausedPlays = rig.Plays("button");
        if (c.home)
            gm->OnHomeButton();
        else
            gm->OnResumeButton();
        // -1 marks a moment not seen yet. If the ad is never shown, adAt stays -1 and the check
        // for at least 1 second fails.
        double adAt = -1, doneAt = -1;
        if (c.online) {
            EXPECT_EQ(gm->state, GameplayScreens::AdsLoading);
            EXPECT_TRUE(rig.Active("UI/AdsLoadingScreen"));
            EXPECT_EQ(rig.ads->Calls(), (Calls{"HideAllBanners()"}));
            constexpr float dt = 0.0625f;  // exact in binary, so the sums are too
            // The 5 second limit ends the loop if the state never leaves AdsLoading; the checks
            // below then fail instead of the test hanging.
            while (gm->state == GameplayScreens::AdsLoading &&
                   rig.world.GetTime().RealtimeSinceStartup() - start < 5) {
                rig.world.Step(dt);
                const double t = rig.world.GetTime().RealtimeSinceStartup() - start;
                // HideAllBanners is already in the list, so a second entry marks the moment the
                // interstitial is requested.
                if (adAt < 0 && rig.ads->Calls().size() > 1) adAt = t;
                if (gm->state == GameplayScreens::AdsLoading) {
                    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
                }
            }
            doneAt = rig.world.GetTime().RealtimeSinceStartup() - start;
            // The ad comes 1 second after the button and the state changes 0.5 seconds after the
            // ad. Steps of 0.0625 make that 16 and 8 steps, and each wait may run over by at most
            // one step.
            EXPECT_GE(adAt, 1.0);
            EXPECT_LE(adAt, 1.0 + dt);
            EXPECT_GE(doneAt - adAt, 0.5);
            EXPECT_LE(doneAt - adAt, 0.5 + dt);
            EXPECT_EQ(rig.world.GetTime().TimeSinceStart(), scaledBefore)
                << "scaled time stood still meanwhile";
        }
        rig.Frames(1);
        EXPECT_EQ(rig.Plays("button"), pausedPlays + (c.home ? 0 : 1))
            << "resuming plays the button sound, going home none";
        EXPECT_EQ(gm->state, c.final);
        // Offline the expected list is empty: there is no ad wait, and the final state is reached
        // without a banner call.
        EXPECT_EQ(rig.ads->Calls(), c.adsAfter);
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
        if (c.home) {
            EXPECT_TRUE(rig.Active("UI/LoadingScreen"));
        } else {
            EXPECT_TRUE(rig.Active("UI/InGameScreen"));
            // The vehicle's own volumes come back, although the engine is off.
            EXPECT_FALSE(gm->selectedVehicleController->EngineRunning());
            EXPECT_FLOAT_EQ(gm->selectedVehicleController->engineIdleVolume, 0.3f);
            EXPECT_FLOAT_EQ(gm->selectedVehicleController->engineMinVolume, 0.5f);
            EXPECT_FLOAT_EQ(gm->selectedVehicleController->engineMaxVolume, 0.9f);
        }
    }
}

TEST(GameManagerStates, FadeScreenFadesInAndOutAndTheTickRestoresTheTimeScale) {
    GameplayRig rig;
    GameManager* gm = rig.Load(0, 1);  // the timed level
    rig.Frames(1);
    auto* group = rig.Find("UI/BlackScreen")->GetComponent<CanvasGroup>();
    auto* image = rig.Find("UI/BlackScreen")->GetComponent<UiImage>();
    ASSERT_TRUE(gm->useTimer);
    // Pause puts the time scale at 0. FadeScreen has to raise it to 1, or the fade would stand
    // still in scaled time.
    gm->state = GameplayScreens::Pause;
    gm->UpdateGameplayState();

    gm->timeRunning = true;  // the opposite of what the fade sets, so the change shows
    // FadeScreen is a toggle on isFaded: this first call fades to black and blocks input, and the
    // second one below fades back and releases it.
    gm->FadeScreen(0.2f);
    EXPECT_TRUE(gm->isFaded);
    EXPECT_TRUE(group->blocksRaycasts && group->interactable && image->raycastTarget);
    EXPECT_FALSE(gm->timeRunning);
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    // Halfway through the 0.2 second fade, so alpha must already have left 0.
    rig.world.Step(0.1f);
    EXPECT_GT(group->alpha, 0.0f);
    // One frame ran after Load and the step above was the second, so this is the third, on which
    // the tick applies Pause again.
    rig.world.Step(0.15f);  // the tick of frame 3 sets Pause's scale back
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);

    gm->state = GameplayScreens::Resume;
    gm->UpdateGameplayState();
    rig.Frames(15);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // Again the reverse of what the call sets: fading out has to start the level timer.
    gm->timeRunning = false;
    gm->FadeScreen(0.2f);
    EXPECT_FALSE(gm->isFaded);
    EXPECT_FALSE(group->blocksRaycasts || group->interactable || image->raycastTarget);
    EXPECT_TRUE(gm->timeRunning);
    rig.Frames(15);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// The start button's sequence, the stop button, and leaving the vehicle.
TEST(GameManagerVehicle, EngineStartAndStopSteps) {
    GameplayRig rig;
    GameManager* gm = rig.Load();
    rig.Frames(60);
    // The rest of the test needs the farmer in the vehicle, so it stops here if getting in fails.
    ASSERT_TRUE(rig.GetIn());
    VehicleController* engine = gm->selectedVehicleController.Get();
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(gm->Character()->ActiveSelf());
    EXPECT_EQ(gm->Character()->Parent(), gm->Vehicle());
    EXPECT_TRUE(gm->vehicleMainCamera->Enabled());
    EXPECT_TRUE(rig.Active("UI/VehicleCanvas"));
    EXPECT_FALSE(rig.Active("UI/CharacterCanvas"));
    EXPECT_FALSE(engine->EngineRunning()) << "entering does not start the engine";
    // The vehicle-entry line plays the level's first cutscene; then the box is closed.
    rig.Seconds(2.2);
    ASSERT_EQ(gm->state, GameplayScreens::Resume);
    gm->OnObjectiveOKButton();
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
    rig.Frames(1);

    auto* shaker = rig.Find("VehicleCameraRig/MainCamera")->GetComponent<CameraShaker>();
    // Presses the button component instead of calling the manager, so the scene's own wiring of
    // the button is tested too.
    auto pressStart = [&] {
        rig.Find("UI/InGameScreen/EngineStart")->GetComponent<Button>()->Press();
    };
    const int buttonPlays = rig.Plays("button");
    pressStart();
    EXPECT_EQ(gm->state, GameplayScreens::None);
    EXPECT_FALSE(rig.Active("UI/InGameScreen")) << "None hides every screen";
    // The whole in-game screen is hidden at this point, so the button's own flag is read to show
    // that it was switched off itself.
    EXPECT_FALSE(rig.Find("UI/InGameScreen/EngineStart")->ActiveSelf());
    EXPECT_EQ(shaker->ActiveShakes(), 1);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("enginestart"), 1);
    EXPECT_EQ(rig.Plays("button"), buttonPlays + 1);
    // Brackets the end of the start sequence: with the frame stepped above, the engine is still
    // off after a little over 1.4 seconds and on 0.12 seconds later.
    rig.Seconds(1.4);
    EXPECT_FALSE(engine->EngineRunning());
    rig.Seconds(0.12);
    EXPECT_TRUE(engine->EngineRunning());
    EXPECT_EQ(gm->state, GameplayScreens::Resume);
    EXPECT_TRUE(rig.Active("UI/InGameScreen/EngineStop"));
    EXPECT_FALSE(rig.Find("UI/InGameScreen/EngineStart")->ActiveSelf());
    EXPECT_TRUE(rig.Active("UI/InGameScreen/Controls"));
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
    // The start brings back the stored maximum volume, which had been silenced while the engine
    // was off.
    EXPECT_FLOAT_EQ(engine->engineMaxVolume, 0.9f);

    const int playsBeforeStop = rig.Plays("button");
    rig.Find("UI/InGameScreen/EngineStop")->GetComponent<Button>()->Press();
    EXPECT_EQ(rig.Constraints(), kFreezeXZ) << "at once";
    EXPECT_FALSE(rig.Active("UI/InGameScreen/Controls"));
    EXPECT_FALSE(engine->EngineRunning());
    EXPECT_EQ(engine->engineMaxVolume, 0.0f);
    EXPECT_TRUE(rig.Active("UI/InGameScreen/EngineStart"));
    EXPECT_FALSE(rig.Find("UI/InGameScreen/EngineStop")->ActiveSelf());
    // Lets a frame pass before the plays are counted, so a sound requested by the stop button
    // would show up here.
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("button"), playsBeforeStop) << "the stop button plays no sound";

    // The next start frees the vehicle only at the end of its sequence.
    pressStart();
    rig.Seconds(1.4);
    // The vehicle is still held near the end of the second start. Lifting the freeze earlier would
    // let it roll before its engine runs.
    EXPECT_EQ(rig.Constraints(), kFreezeXZ);
    rig.Seconds(0.12);
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(engine->EngineRunning());

    // Leaving kills the engine and sets the farmer down where the vehicle is.
    const glm::vec3 at = gm->Character()->Position();
    gm->EnterExit(false);
    EXPECT_FALSE(engine->EngineRunning());
    EXPECT_EQ(engine->engineIdleVolume, 0.0f);
    // Leaving replaces the constraints with the parked setting from the start of the level, so the
    // vehicle can no longer turn.
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(gm->Character()->Parent(), nullptr);
    EXPECT_TRUE(gm->Character()->ActiveSelf());
    EXPECT_NEAR(glm::length(gm->Character()->Position() - at), 0.0f, 1e-3f);
    EXPECT_FALSE(gm->vehicleMainCamera->Enabled());
    EXPECT_TRUE(rig.Active("UI/CharacterCanvas"));
}

TEST(GameManagerVehicle, SetVehicleTransformMovesHorizontallyAndStopsTheVehicle) {
    GameplayRig rig;
    GameManager* gm = rig.Load();
    rig.Frames(5);
    RigidBody* body = gm->selectedVehicleController->Rigid();
    // The parked vehicle sleeps, so it is woken and given a speed first; otherwise the checks for
    // zero velocity and sleep would pass without the call doing anything.
    body->WakeUp();
    body->SetVelocity({3, 0, 0});
    // The point lies at height 25, so copying its whole position would be noticed: x and z must
    // become -7 and 3 while y keeps this value.
    const float height = gm->Vehicle()->Position().y;
    Object* point = rig.world.CreateObject("Point");
    point->SetPosition({-7, 25, 3});
    point->SetEulerAngles({0, 120, 0});
    // Calls the method by its name with an object reference as argument, so renaming it or
    // changing its parameter type breaks this path without a compile error.
    SendMessage(*rig.Find("GameManager"), "SetVehicleTransform", Ref<Object>(point));
    EXPECT_NEAR(gm->Vehicle()->Position().x, -7.0f, 1e-4f);
    EXPECT_NEAR(gm->Vehicle()->Position().z, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gm->Vehicle()->Position().y, height);
    EXPECT_NEAR(std::abs(glm::dot(gm->Vehicle()->Rotation(), point->Rotation())), 1.0f, 1e-5f);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(body->IsSleeping());
}

}  // namespace
}  // namespace furrow
