/*
 * Ends levels by win or fail and checks what follows: coins and progress in the preferences, the
 * screen shown, sound, time scale, analytics events and ad calls. A test prepares preferences,
 * network or reward lists on a GameplayRig, loads the scene, then changes fields on the
 * GameManager that Load returns and calls LevelWin or a fail. LevelWin pays at once, but its
 * screen waits for levelInfo->winDelay, and a fail's screen comes 2 s after its call, so stored
 * values are checked straight after the call and screens after stepping frames. The end screens
 * set the time scale to 0, which is why delays and counters are timed with the real-time clock.
 */
#include "gameplay/GameplayRig.h"

namespace furrow {
namespace {

using test::GameplayRig;

// Returns a copy of the text, so a sample keeps its value while a running counter rewrites the
// component. The path must name an object that has a Text; the pointers are not checked.
std::string TextOf(GameplayRig& rig, const std::string& path) {
    return rig.Find(path)->GetComponent<Text>()->text;
}

// Calls LevelWin twice in one frame and once more a frame later, so both a repeat within the frame
// and one after the win's first step have to be harmless. The second half samples the win screen's
// counters frame by frame.
TEST(LevelOutcome, AWinCalledManyTimesPaysOnceAndShowsTheWinScreenOnce) {
    GameplayRig rig;
    rig.Prefs().SetFloat("BGVolume", 0.6f);
    rig.Prefs().SetFloat("SFXVolume", 0.8f);
    rig.Prefs().SetInt("TotalCoins", 500);
    GameManager* gm = rig.Load();
    rig.Frames(60);
    // Drops the ad calls made while the level loaded and ran, so that the list compared further
    // down holds just those of the win.
    rig.ads->Clear();

    const std::int64_t firstCall = rig.world.GetTime().FrameCount();
    gm->LevelWin();
    gm->LevelWin();
    rig.Frames(1);
    gm->LevelWin();
    // 500 stored coins plus the level's 1000 give 1500; a second payment would show as 2500.
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), 1500);
    EXPECT_EQ(rig.Prefs().GetInt("LevelCoins", -1), 0);
    EXPECT_EQ(rig.Prefs().GetInt("FarmingLevelsUnlocked", 0), 1) << "one level, not three";
    EXPECT_EQ(gm->reward, 1000);
    EXPECT_EQ(gm->totalReward, 1500);
    // The win mutes the music and the engine at once but leaves the effects at their saved 0.8, so
    // the win sound can be heard.
    EXPECT_EQ(rig.sound->bgAudioSource->volume, 0.0f);
    EXPECT_EQ(rig.sound->sfxAudioSource->volume, 0.8f);
    EXPECT_EQ(gm->selectedVehicleController->engineMaxVolume, 0.0f);
    auto* camera = gm->vehicleCamera.Get();
    EXPECT_TRUE(camera->lookBackAtWin);
    EXPECT_EQ(camera->cameraMode, VehicleCameraMode::ThirdPerson);
    EXPECT_TRUE(rig.Active("VehicleCameraRig/MainCamera/WinEffect"));
    // Between the win and its screen the state is None: the in-game screen is already hidden and
    // the win screen is not up yet.
    EXPECT_EQ(gm->state, GameplayScreens::None);
    EXPECT_FALSE(rig.Active("UI/InGameScreen"));
    EXPECT_TRUE(gm->winPanelStateEnabled);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("levelwin"), 1);

    const double won = rig.world.GetTime().RealtimeSinceStartup();
    // The 6 s limit ends the loop if the screen never comes, so the assertion below fails instead
    // of the test hanging.
    while (gm->state != GameplayScreens::Win &&
           rig.world.GetTime().RealtimeSinceStartup() < won + 6)
        rig.Frames(1);
    ASSERT_EQ(gm->state, GameplayScreens::Win);
    // 250 frames of 0.02 s make 5 s. Had the third call, one frame later, restarted the delay, the
    // count would be 251.
    EXPECT_EQ(rig.world.GetTime().FrameCount() - firstCall, 250)
        << "the win delay counts 5 s from the first call, to the frame";
    EXPECT_TRUE(rig.Active("UI/WinScreen"));
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(rig.sound->bgAudioSource->volume, 0.6f) << "the music is back";
    EXPECT_FALSE(rig.Active("Vehicles/Tractor A"));
    EXPECT_FALSE(rig.Active("FarmingLevels/Level 0"));
    EXPECT_FALSE(rig.Active("Environment"));
    EXPECT_EQ(
        rig.analytics->Events(),
        (std::vector<AnalyticsEvent>{{"Completed ", true, "Mode_Selected: 0", "Level_Number: 0"}}));
    EXPECT_EQ(rig.ads->Calls(),
              (std::vector<std::string>{"HideBanner(SmallTopLeft)", "ShowBanner(SmallTop)"}));

    // The counters count in real time at time scale 0: the win's coins, then the balance.
    std::vector<int> coins, totals;
    // -1 means the end value has not been seen yet; each time is recorded on the first sample that
    // shows it.
    double coinsDoneAt = -1, totalDoneAt = -1;
    const double start = rig.world.GetTime().RealtimeSinceStartup();
    // 80 frames of 0.02 s cover 1.6 s, enough for both counts, which end near 0.5 s and 1.0 s. The
    // sample is taken before the frame is stepped, so the first one shows the screen as it opened.
    for (int frame = 0; frame < 80; ++frame) {
        const double t = rig.world.GetTime().RealtimeSinceStartup() - start;
        const std::string coin = TextOf(rig, "UI/WinScreen/CoinText");
        ASSERT_FALSE(coin.empty());
        coins.push_back(std::stoi(coin));
        const std::string total = TextOf(rig, "UI/WinScreen/TotalText");
        // The balance text stays empty until its own count begins, and std::stoi would throw on an
        // empty string, so those samples are skipped.
        if (!total.empty()) totals.push_back(std::stoi(total));
        if (coinsDoneAt < 0 && coins.back() == 1000) coinsDoneAt = t;
        if (totalDoneAt < 0 && !totals.empty() && totals.back() == 1500) totalDoneAt = t;
        rig.Frames(1);
    }
    EXPECT_EQ(coins.front(), 0);
    EXPECT_TRUE(std::is_sorted(coins.begin(), coins.end()));
    // Sample 10 lies 0.2 s into the half-second count, so a value strictly between 0 and 1000
    // shows that the number runs up rather than jumping to its end.
    EXPECT_GT(coins[10], 0);
    EXPECT_LT(coins[10], 1000);
    EXPECT_EQ(coins.back(), 1000);
    // The balance counts up from the reward of 1000, not from 0 or from the old balance of 500,
    // and ends at 1500.
    EXPECT_EQ(totals.front(), 1000);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(totals.back(), 1500);
    EXPECT_NEAR(coinsDoneAt, 0.5, 0.05);
    EXPECT_NEAR(totalDoneAt, 1.0, 0.07);

    rig.Seconds(6);
    EXPECT_EQ(gm->state, GameplayScreens::Win) << "the later calls' delays show nothing";
    EXPECT_EQ(rig.analytics->Events().size(), 1u);
}

// A field calls the win once per finished cell; one arriving after the win screen is up must
// leave the player on it.
TEST(LevelOutcome, AWinAfterTheWinScreenLeavesItUp) {
    GameplayRig rig;
    rig.Prefs().SetFloat("BGVolume", 0.6f);
    GameManager* gm = rig.Load();
    rig.Frames(10);
    gm->LevelWin();
    rig.Seconds(5.1);
    ASSERT_EQ(gm->state, GameplayScreens::Win);
    // Read after the first win has paid, so the comparison at the end detects a second payment.
    const int coins = rig.Prefs().GetInt("TotalCoins", 0);

    gm->LevelWin();
    // Longer than the 5 s win delay, so a delay wrongly started by the second call would have run
    // out before the checks.
    rig.Seconds(6);
    EXPECT_EQ(gm->state, GameplayScreens::Win);
    EXPECT_TRUE(rig.Active("UI/WinScreen"));
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(rig.sound->bgAudioSource->volume, 0.6f) << "the music plays on";
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), coins);
    EXPECT_EQ(rig.Plays("levelwin"), 1);
}

// Runs the stored progress and the level's own coins through one win per row. Progress moves up by
// at most one step and stops at the number of levels in the mode, which is 2 for farming. In the
// last row 250 level coins make the reward 1250 and the balance 40 + 1250 = 1290.
TEST(LevelOutcome, UnlockAndCoinTable) {
    struct Case {
        int mode, level;
        int stored;  // progress before the win; -1: absent
        int levelCoins;
        const char* key;
        int expected;
    } cases[] = {
        {0, 0, -1, 0, "FarmingLevelsUnlocked", 1},  // first win of a fresh install
        {0, 0, 1, 0, "FarmingLevelsUnlocked", 1},   // replaying unlocks nothing
        {0, 1, 0, 0, "FarmingLevelsUnlocked", 1},   // beyond the frontier: one step only
        {0, 1, 1, 0, "FarmingLevelsUnlocked", 2},   // the last level: the mode's count
        {0, 1, 2, 0, "FarmingLevelsUnlocked", 2},   // never past the count
        {1, 0, -1, 250, "TugOfWarLevelsUnlocked", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " level " + std::to_string(c.level) + " from " +
                     std::to_string(c.stored));
        GameplayRig rig;
        // A row with -1 leaves the key unset, which is different from a stored 0 and stands for a
        // player who has no progress yet.
        if (c.stored >= 0) rig.Prefs().SetInt(c.key, c.stored);
        rig.Prefs().SetInt("TotalCoins", 40);
        GameManager* gm = rig.Load(c.mode, c.level);
        // Set after Load, because the manager exists only once the scene is loaded, and before
        // LevelWin, which adds these coins to the reward.
        gm->levelCoins = c.levelCoins;
        gm->LevelWin();
        EXPECT_EQ(rig.Prefs().GetInt(c.key, -1), c.expected);
        EXPECT_EQ(rig.Prefs().GetInt("LevelCoins", -1), c.levelCoins);
        EXPECT_EQ(gm->reward, 1000 + c.levelCoins);
        EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), 40 + 1000 + c.levelCoins);
    }
    // A balance at the top of the range stays there instead of wrapping to a negative one.
    GameplayRig rig;
    // Only 10 below the largest int, so adding the 1000 reward would overflow without a limit on
    // the sum.
    rig.Prefs().SetInt("TotalCoins", std::numeric_limits<int>::max() - 10);
    rig.Load()->LevelWin();
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), std::numeric_limits<int>::max());
}

// Harder levels pay more: each level's coins come from its mode's list; a level the list does
// not cover, or covers with a negative amount, pays the scene's.
TEST(LevelOutcome, EachLevelPaysTheRewardItsModeListGivesIt) {
    struct Case {
        const char* name;
        std::vector<int> rewards;
        int level;
        int paid;
    } cases[] = {
        {"the first level's", {300, 700}, 0, 300 + 25},
        {"the second level's", {300, 700}, 1, 700 + 25},
        {"past the list", {300}, 1, 1000 + 25},
        {"a negative entry", {-300, 700}, 0, 1000 + 25},
        {"no list", {}, 1, 1000 + 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameplayRig rig;
        std::vector<std::string> errors;
        // The list is replaced on the loaded asset before the scene loads. The expected amounts
        // depend on the scene reading this same asset object and not a fresh one from the file.
        rig.assets->Load<LevelSelectSO>("data/farming_levels.asset.json", errors)->levelRewards =
            c.rewards;
        rig.Prefs().SetInt("TotalCoins", 40);
        GameManager* gm = rig.Load(0, c.level);
        // The level's own coins are added to whichever base amount applies: 300 + 25 = 325 for the
        // first row, 1000 + 25 = 1025 for a level without a usable entry.
        gm->levelCoins = 25;
        gm->LevelWin();
        EXPECT_EQ(gm->reward, c.paid);
        EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), 40 + c.paid);
    }
}

// The fail screen says what lost the level: the fail that claims the end names its reason, a
// fail after it (or after a win's claim) changes nothing.
TEST(LevelOutcome, TheFailThatEndsTheLevelSaysWhy) {
    GameplayRig rig;
    GameManager* gm = rig.Load();
    rig.Frames(10);
    gm->LevelFailedBecause("Time ran out.");
    rig.Seconds(1.0);
    gm->LevelFailedBecause("Pulled over the line.");
    // The screen is due 2 s after the first call, and 2.5 s have passed here. Had the second call
    // at 1 s restarted the wait, the screen would not come before 3 s and the assertion would
    // fail.
    rig.Seconds(1.5);
    ASSERT_EQ(gm->state, GameplayScreens::Fail);
    EXPECT_EQ(TextOf(rig, "UI/FailScreen/FailReason"), "Time ran out.");

    GameplayRig won;
    gm = won.Load();
    won.Frames(10);
    // With a delay of 0.5 s the win screen's time has come before the fail is called at 1 s. The
    // fail text then has to be the one that stands there without a reason.
    gm->levelInfo->winDelay = 0.5f;
    gm->LevelWin();
    won.Seconds(1.0);
    gm->LevelFailedBecause("Time ran out.");
    EXPECT_EQ(TextOf(won, "UI/FailScreen/FailReason"), "Have another go!");
}

// One clock serves every timed level; a level that gives its countdown sets it.
TEST(LevelOutcome, ATimedLevelSetsTheClockToItsOwnCountdown) {
    // Loads level 1 of both modes, which differ in their countdown, and checks that the one timer
    // object starts at the value that belongs to the mode.
    for (const auto& [mode, seconds] : {std::pair{0, 126.0f}, std::pair{1, 45.0f}}) {
        GameplayRig rig;
        GameManager* gm = rig.Load(mode, 1);
        EXPECT_FLOAT_EQ(gm->timeController->time, seconds) << "mode " << mode;
    }
}

// Whichever of win and fail claims the end first shows its screen; the other shows nothing.
TEST(LevelOutcome, WinAndFailRaceForTheEndScreen) {
    // In all three rows the fail screen is the one that shows, even where the win was called
    // first, because the fail still arrives within the win delay. Row one: fail at 1 s, screen at
    // 3 s, and the stopped time keeps the 5 s delay from ending. Row two: fail at 4 s, screen at 6
    // s, so the delay ends at 5 s and restores the music.
    struct Case {
        const char* name;
        bool winFirst;
        double secondAfter;  // seconds from the first call to the second
        float winDelay;
        double winDelayEndsAt;  // from the first call; < 0: never (frozen by the fail screen)
    } cases[] = {
        {"fail early in the win delay", true, 1.0, 5.0f, -1},
        {"fail late in the win delay", true, 4.0, 5.0f, 5.0},
        {"win after the fail's claim", false, 0.5, 1.0f, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameplayRig rig;
        rig.Prefs().SetFloat("BGVolume", 0.6f);
        GameManager* gm = rig.Load();
        rig.Frames(60);
        gm->levelInfo->winDelay = c.winDelay;
        const double start = rig.world.GetTime().RealtimeSinceStartup();
        // Real time is used because the loop below runs on past the fail screen, where game time
        // stands still.
        auto elapsed = [&] { return rig.world.GetTime().RealtimeSinceStartup() - start; };
        if (c.winFirst)
            gm->LevelWin();
        else
            gm->LevelFailed();
        rig.Seconds(c.secondAfter);
        // Measured rather than taken from the table, since stepping goes in whole frames and the
        // fail's 2 s count from the actual call.
        const double failCalledAt = c.winFirst ? elapsed() : 0.0;
        if (c.winFirst)
            gm->LevelFailed();
        else
            gm->LevelWin();
        EXPECT_TRUE(gm->showAds);
        EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", 0), 1000) << "the win pays whatever shows";
        EXPECT_EQ(rig.Prefs().GetInt("FarmingLevelsUnlocked", 0), 1);

        double failAt = -1, musicAt = -1;
        // Runs to 8 s whatever has shown by then, past the latest fail screen at 6 s, so a win
        // screen arriving late would still be caught.
        while (elapsed() < 8.0) {
            rig.Frames(1);
            if (failAt < 0 && gm->state == GameplayScreens::Fail) failAt = elapsed();
            // Both calls have been made by now, so the win has muted the music. A volume above 0.5
            // means that the saved 0.6 has been put back.
            if (musicAt < 0 && rig.sound->bgAudioSource->volume > 0.5f) musicAt = elapsed();
            EXPECT_NE(gm->state, GameplayScreens::Win);
        }
        EXPECT_NEAR(failAt, failCalledAt + 2.0, 0.03);
        EXPECT_TRUE(rig.Active("UI/FailScreen"));
        EXPECT_FALSE(rig.Active("UI/WinScreen"));
        EXPECT_FALSE(gm->showWinPanel);
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
        if (c.winDelayEndsAt < 0)
            EXPECT_LT(musicAt, 0.0) << "the frozen win delay never ends";
        else
            EXPECT_NEAR(musicAt, c.winDelayEndsAt, 0.03) << "the end of the delay brings the music";
        const std::vector<AnalyticsEvent> failed = {
            {"Failed ", true, "Mode_Selected: 0", "Level_Number: 0"}};
        // The win was paid, yet the one event logged is the fail's: events belong to the screen
        // that shows, not to the call.
        EXPECT_EQ(rig.analytics->Events(), failed);
    }
}

// However the level ends, its screen logs its event only with network, moves the banner over
// the screen and closes an objective line still typing (it would stay over the screen, typed no
// further at time scale 0).
TEST(LevelOutcome, EndScreensLogOnlyWithNetworkMoveTheBannerAndCloseTheObjectiveBox) {
    struct Case {
        bool win;
        bool online;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.win ? "win " : "fail ") + (c.online ? "online" : "offline"));
        GameplayRig rig(c.online);
        GameManager* gm = rig.Load();
        rig.Frames(60);
        gm->levelInfo->winDelay = 1.0f;
        // The line must be long enough to be still typing when the end comes; the assertion after
        // three frames makes sure that the box is open.
        gm->DisplayDialogue("A long line, still typing when the level ends");
        rig.Frames(3);
        ASSERT_TRUE(rig.Active("UI/DialogueCanvas/ObjectiveContainer"));
        rig.ads->Clear();
        if (c.win)
            gm->LevelWin();
        else
            gm->LevelFailed();
        // 2.1 s covers both the shortened win delay of 1 s and the fail's 2 s, so win and fail
        // rows share the same wait.
        rig.Seconds(2.1);
        ASSERT_EQ(gm->state, c.win ? GameplayScreens::Win : GameplayScreens::Fail);
        rig.Seconds(1.0);
        EXPECT_TRUE(rig.Active("UI/DialogueCanvas"));
        EXPECT_FALSE(rig.Active("UI/DialogueCanvas/ObjectiveContainer"));
        const std::vector<AnalyticsEvent> logged = {
            {c.win ? "Completed " : "Failed ", true, "Mode_Selected: 0", "Level_Number: 0"}};
        // Offline the event list must be empty, while the banner calls checked next are the same
        // with and without network.
        EXPECT_EQ(rig.analytics->Events(), c.online ? logged : std::vector<AnalyticsEvent>{});
        EXPECT_EQ(rig.ads->Calls(),
                  (std::vector<std::string>{"HideBanner(SmallTopLeft)", "ShowBanner(SmallTop)"}));
    }
}

// Restart and next level, with and without network: what the reloaded scene plays.
TEST(LevelOutcome, RestartAndNextLevelReloadTheSceneWithTheNextSelection) {
    struct Case {
        int mode, level;
        bool online;
        bool restart;
        int nextMode, nextLevel;
    } cases[] = {
        {0, 0, true, false, 0, 1},
        {0, 0, false, false, 0, 1},
        {1, 0, false, false, 1, 1},
        {0, 1, true, false, 0, 0},  // after a mode's last level: the first farming level
        {0, 1, false, false, 0, 0},
        {1, 1, true, false, 0, 0},
        {1, 1, false, false, 1, 0},  // offline: the first level of the same mode
        {1, 1, true, true, 1, 1},
        {0, 1, false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level) +
                     (c.online ? " online" : " offline") + (c.restart ? " restart" : " next"));
        GameplayRig rig(c.online);
        GameManager* gm = rig.Load(c.mode, c.level, 2);
        rig.Frames(2);
        gm->levelInfo->winDelay = 0.5f;
        gm->LevelWin();
        rig.Seconds(0.6);
        ASSERT_EQ(gm->state, GameplayScreens::Win);
        rig.ads->Clear();
        // A Ref turns false when its object is destroyed, so it tells whether the old scene is
        // gone. The raw gm pointer must not be used after the reload.
        Ref<GameManager> old(gm);
        if (c.restart)
            gm->OnRestartButton();
        else
            rig.Find("UI/WinScreen/NextButton")->GetComponent<Button>()->Press();
        if (c.online) {
            EXPECT_EQ(gm->state, GameplayScreens::AdsLoading);
            // Steps of 0.05 s up to 1.4 s, when the old manager must still exist. The next 0.2 s
            // have to bring the reload, so online it falls between 1.4 s and 1.6 s; offline those
            // 0.2 s alone are enough.
            rig.Seconds(1.4, 0.05f);
            EXPECT_TRUE(old) << "the scene reloads after the interstitial";
            EXPECT_EQ(rig.ads->Calls(),
                      (std::vector<std::string>{"HideAllBanners()", "ShowInterstitial()"}));
        }
        rig.Seconds(0.2, 0.05f);
        EXPECT_FALSE(old);
        // The selection lives in the setup object, which outlasts the reload. The vehicle index 2
        // given to Load must come through unchanged while mode and level move on.
        EXPECT_EQ(rig.setup->sModeIndex, c.nextMode);
        EXPECT_EQ(rig.setup->sLevelIndex, c.nextLevel);
        EXPECT_EQ(rig.setup->sVehicleIndex, 2);
        GameManager* next = GameManager::GetInstance(rig.world);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->selectedMode, c.nextMode);
        EXPECT_EQ(next->levelNumber, c.nextLevel);
        // The win set these flags on the old manager. If they carried over, the new level would
        // begin as if it had already ended.
        EXPECT_FALSE(next->addCoins || next->showAds || next->showWinPanel);
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
        EXPECT_EQ(next->state, GameplayScreens::Resume);
    }
}

}  // namespace
}  // namespace furrow
