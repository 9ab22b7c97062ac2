/*
 * Checks the level countdown: how the time left is written, when the clock stops, and how the win
 * screen counts it up. The tests go through TimedLevel, which loads a timed level, fetches the
 * timer and its text and switches the clock on; they then set the time directly and step the
 * world. The clock advances only while GameManager's timeRunning is true and the time scale is not
 * 0.
 */
#include "gameplay/GameplayRig.h"

namespace furrow {
namespace {

using test::GameplayRig;

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// A loaded timed level with its clock running. The rig owns the world, and the three pointers
// refer to objects of the loaded scene, so they are valid no longer than that scene.
struct TimedLevel {
    TimedLevel() {
        gm = rig.Load(0, 1);  // farming level 1 runs the timer
        timer = rig.Find("UI/InGameScreen/TimerContainer/Timer")->GetComponent<TimerController>();
        text = rig.Find("UI/InGameScreen/TimerContainer/TimerText")->GetComponent<Text>();
        gm->timeRunning = true;  // as the next application of Resume does
    }
    GameplayRig rig;
    GameManager* gm = nullptr;
    TimerController* timer = nullptr;
    Text* text = nullptr;
};

// One step is taken off the time, one second is added, and the fraction is dropped. So 125.65 -
// 0.25 + 1 = 126.4 shows as 02:06, and 0.125 - 0.25 + 1 = 0.875 as 0. From 10 s down the text is a
// bare number in red. Steps of 0.25 are exact in binary, so 10.25 lands on exactly 10.
TEST(TimerController, DisplayTable) {
    struct Case {
        float time;
        bool useSeconds;
        float dt;  // one frame
        const char* shown;
        bool red;
    } cases[] = {
        {125.65f, true, 0.25f, "02:06", false},
        {90.0f, true, 0.02f, "01:30", false},  // 89.98 s plus the added second
        {2.0f, false, 0.25f, "02:00", false},  // minutes: 119.75 s
        {10.75f, true, 0.25f, "00:11", false},
        {10.25f, true, 0.25f, "11", true},  // exactly 10 s left
        {9.75f, true, 0.25f, "10", true},
        {0.125f, true, 0.25f, "0", true},  // the frame on which it drops below zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + (c.useSeconds ? " s" : " min"));
        TimedLevel level;
        level.timer->time = c.time;
        level.timer->useSeconds = c.useSeconds;
        level.rig.world.Step(c.dt);
        EXPECT_EQ(level.text->text, c.shown);
        EXPECT_EQ(level.text->color == kRed, c.red);
        // Holds for the last row too: the frame that goes below zero still counts as running, and
        // the clock stops one frame later.
        EXPECT_TRUE(level.gm->timeRunning);
    }
}

TEST(TimerController, TimeUpStopsTheClockAndNothingCountsWhileStopped) {
    TimedLevel level;
    level.timer->time = 0.125f;
    level.rig.world.Step(0.25f);
    EXPECT_EQ(level.text->text, "0");
    // The first step left the time at -0.125; this one sets it to exactly 0 and clears
    // timeRunning.
    level.rig.world.Step(0.25f);
    EXPECT_EQ(level.timer->time, 0.0f);
    EXPECT_FALSE(level.gm->timeRunning);
    EXPECT_EQ(level.text->text, "0");
    EXPECT_EQ(level.text->color, kRed) << "red stays";

    TimedLevel other;
    other.timer->time = 50.0f;
    other.gm->timeRunning = false;
    other.rig.world.Step(0.25f);
    EXPECT_EQ(other.timer->time, 50.0f);
    // A stopped timer does not write its text either, so it is still empty.
    EXPECT_EQ(other.text->text, "");
    other.gm->timeRunning = true;
    other.rig.world.GetTime().SetTimeScale(0.0f);
    other.rig.world.Step(0.25f);
    EXPECT_EQ(other.timer->time, 50.0f);

    // The scene's switch stops the clock and hides it.
    SendMessage(other.timer->GetObject(), "TimeRunningState", false);
    EXPECT_FALSE(other.gm->timeRunning);
    EXPECT_FALSE(other.rig.Active("UI/InGameScreen/TimerContainer/Clock"));
    EXPECT_FALSE(other.text->Enabled());
}

TEST(TimerController, TheWinScreenCountsTheTimeLeftUp) {
    TimedLevel level;
    level.timer->time = 30.0f;
    level.gm->levelInfo->winDelay = 0.5f;
    level.rig.Frames(3);
    level.gm->LevelWin();
    EXPECT_TRUE(level.gm->timeRunning) << "the win delay's None state keeps the clock going";
    // Up to 40 frames, or 0.8 s, leave room for the 0.5 s delay without risking an endless loop.
    for (int i = 0; i < 40 && level.gm->state != GameplayScreens::Win; ++i) level.rig.Frames(1);
    ASSERT_EQ(level.gm->state, GameplayScreens::Win);
    EXPECT_FALSE(level.gm->timeRunning);
    const float left = level.timer->time;
    Text* shown = level.rig.Find("UI/WinScreen/WinTimeText")->GetComponent<Text>();
    EXPECT_EQ(shown->text, "0");
    level.rig.Seconds(0.26);
    // On the way the text is a plain number, which std::stoi reads whole; at the end it takes the
    // timer's own format, such as 00:30.
    const int halfway = std::stoi(shown->text);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, static_cast<int>(left));
    level.rig.Seconds(0.3);
    EXPECT_EQ(shown->text, level.text->text) << "ends on the timer's own display";
    EXPECT_EQ(level.timer->time, left) << "the clock stood still on the win screen";

    // A level without the clock leaves the time as the scene wrote it.
    GameplayRig untimed;
    GameManager* gm = untimed.Load(0, 0);
    gm->levelInfo->winDelay = 0.5f;
    shown = untimed.Find("UI/WinScreen/WinTimeText")->GetComponent<Text>();
    // A marker that no count would write, so any change to the text shows.
    shown->text = "--";
    gm->LevelWin();
    untimed.Seconds(2.0);
    ASSERT_EQ(gm->state, GameplayScreens::Win);
    EXPECT_EQ(shown->text, "--");
}

}  // namespace
}  // namespace furrow
