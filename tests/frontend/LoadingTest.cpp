// The loading screen's two ways, its tips and status lines, the small scene loaders and the
// animation helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/AnimationHelpers.h"
#include "frontend/FrontendRig.h"
#include "frontend/Loading.h"
#include "frontend/SceneLoaders.h"

namespace furrow {
namespace {

using test::FrontendRig;
using Strings = std::vector<std::string>;

// Builds small object trees in a test world, steps it by chosen frame times and checks in which
// frame a load, a text or a state change lands. The loading-screen tests share a fixture whose
// screens aim at build index 3, so a load shows as that index becoming active. Screens hand their
// tip counter on through the stored preference TipShown, which the tests also write to prepare the
// next screen. The loader and animation tests each build their own rig, and the timed ones look
// just before and just after a delay runs out.
constexpr const char* kEmpty = "scenes/empty.scene.json";

// googletest constructs a new fixture, and with it a new rig, for each test, so no screen or world
// carries over from one test to the next.
class LoadingScreen : public ::testing::Test {
protected:
    // Four entries make build index 3 the last valid one. They name the same scene file, so a load
    // is told by its index and not by what the scene holds.
    void SetUp() override { rig.world.SetBuildList({kEmpty, kEmpty, kEmpty, kEmpty}); }

    // A loading screen loading scene 3, with a percentage, a slider, a bar and a status line;
    // created now (its tip shows) and started in the next frame.
    Loading* Make(bool withTips, std::vector<std::string> tipList = {"a", "b", "c"}) {
        Object* canvas = rig.world.CreateObject("Loading");
        // The object stays inactive while components are added and their fields set. Activating it
        // at the end is what makes Loading read its tips and the counter; on an active object that
        // could happen before the fields are filled.
        canvas->SetActive(false);
        canvas->AddComponent<Canvas>();
        auto text = [&](const char* name, const char* value) {
            Text* t = rig.world.CreateObject(name, canvas)->AddComponent<Text>();
            t->text = value;
            return t;
        };
        Object* s = rig.world.CreateObject("Slider", canvas);
        s->AddComponent<RectTransform>();
        auto* l = canvas->AddComponent<Loading>();
        l->sceneIndex = 3;
        l->progressText = text("Percent", "");
        l->loadingText = text("Status", "Loading...");
        // Without tips the field stays null, and the screen then keeps its counter in memory
        // instead of in the preferences.
        if (withTips) l->tipsText = text("Tip", "");
        l->tips = std::move(tipList);
        l->slider = s->AddComponent<Slider>();
        l->fillerImage = rig.world.CreateObject("Bar", canvas)->AddComponent<UiImage>();
        l->fillerImage->fillMethod = UiImage::FillMethod::Horizontal;
        // The bar starts empty, so a fill read later is one the screen wrote.
        l->fillerImage->SetFillAmount(0.0f);
        canvas->SetActive(true);
        return l;
    }
    // Frames until the scene load happens (the loading screen is gone), at most limit.
    int FramesUntilLoaded(float dt, int limit = 2000) {
        // Counting from 1 makes the result the number of frames stepped, including the one in
        // which the scene changed.
        for (int n = 1; n <= limit; ++n) {
            rig.world.Step(dt);
            if (rig.world.ActiveSceneBuildIndex() == 3) return n;
        }
        // No frame count is negative, so a screen that never loads fails the caller's comparison.
        return -1;
    }

    FrontendRig rig;
};

// The counter starts in the screen's first frame and moves with the frame time.
TEST_F(LoadingScreen, SpeedWayReachesTheEndAfterFourteenFramesAtSixtyAndShowsTheCounter) {
    Loading* l = Make(false);
    std::vector<float> bar;
    Strings texts;
    // The scene load destroys the screen, after which l must not be touched. The Ref turns false
    // at that point and ends the loop; the cap of 100 frames ends it if no load comes.
    Ref<Loading> alive(l);
    int frames = 0;
    while (alive && frames < 100) {
        rig.world.Step(1.0f / 60.0f);
        ++frames;
        // The step may just have removed the screen, so this is tested again before l is read. It
        // is also why fourteen frames yield thirteen texts.
        if (!alive) break;
        texts.push_back(l->progressText->text);
        bar.push_back(l->slider->Value());
        EXPECT_EQ(l->fillerImage->FillAmount(), l->slider->Value());
    }
    // The first frame adds 5/60 = 0.0833 and the second a half step, giving 0.125. The remaining
    // 0.875 takes 10.5 full steps, so the counter is full in frame 2 + 11 = 13 and the scene
    // changes in frame 14.
    EXPECT_EQ(frames, 14);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), 3);
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], "8%") << "5 units a second: 0.0833";
    EXPECT_EQ(texts[1], "12%") << "half speed in the first tenth: 0.125, the half to even";
    EXPECT_EQ(texts[12], "100%");
    EXPECT_NEAR(bar[1], 0.125f, 1e-6f);
}

TEST_F(LoadingScreen, DurationWayTakesItsSecondsWithTheTextEasedAndTheBarLinear) {
    Loading* l = Make(false);
    l->staticLoadingProgression = StaticLoadingProgression::Duration;
    l->simpleLoadingDuration = 0.5f;
    rig.Frames(5);  // 0.1 s of 0.5 s
    EXPECT_EQ(l->loadingSpeed, 0.5f);
    EXPECT_NEAR(l->slider->Value(), 0.2f, 1e-5f);
    // smoothstep is 3t^2 - 2t^3, here 3 * 0.04 - 2 * 0.008 = 0.104, cut to a whole percent. Only
    // the text is eased; the slider keeps the plain 0.2.
    EXPECT_EQ(l->progressText->text, "10%") << "smoothstep(0.2) = 0.104";
    // Five frames are already used, so twenty more make 25 * 0.02 = 0.5 s: the load falls in the
    // frame that completes the duration.
    EXPECT_EQ(FramesUntilLoaded(0.02f), 20);
}

TEST_F(LoadingScreen, DynamicWayShowsAHundredAtNinetyPercentThenLetsTheSceneIn) {
    Loading* l = Make(false);
    l->loadingType = SceneLoadingType::Dynamic;
    rig.world.SurviveSceneLoads(&l->GetObject());  // kept to be read after the switch
    rig.Frames(1);  // first run starts the load; the scene is read at the end of the frame
    EXPECT_EQ(l->progressText->text, "0%");
    rig.Frames(1);
    // The text counts 0.9 as complete while the slider gets the raw number, so the two read
    // differently in this way.
    EXPECT_EQ(l->progressText->text, "100%");
    EXPECT_NEAR(l->slider->Value(), 0.9f, 1e-6f) << "grown by the raw 0.9";
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), 3) << "allowed in the same frame";
}

// With three tips the stored counter runs through the tip and the status lines alike, and a
// second screen goes on from where the first stopped.
TEST_F(LoadingScreen, TipsAndStatusLinesShareOneStoredCounterAcrossScreens) {
    Loading* l = Make(true);
    l->staticLoadingProgression = StaticLoadingProgression::Duration;
    // A hundred seconds keeps the screen from loading its scene during the roughly six seconds
    // stepped below.
    l->simpleLoadingDuration = 100.0f;
    EXPECT_EQ(l->tipsText->text, "Tip: a");
    // The missing counter is taken as 0: tip 0 is shown and 1 stored while the screen is being
    // activated, before any frame runs.
    EXPECT_EQ(rig.Prefs().GetInt("TipShown", -1), 1);
    // Stopping at 0.9 s puts the later samples at 1.9 s, 2.9 s and so on, away from the whole
    // seconds at which the line changes, so frame rounding can't decide the result.
    rig.Seconds(0.9);
    EXPECT_EQ(l->loadingText->text, "Loading...") << "the scene's text for the first second";
    Strings seen;
    std::vector<int> counters;
    for (int i = 0; i < 5; ++i) {
        rig.Seconds(1.0);
        seen.push_back(l->loadingText->text);
        counters.push_back(rig.Prefs().GetInt("TipShown", -1));
    }
    EXPECT_EQ(seen, Strings({"Fetching Environment", "Fetching Models", "Fetching Level",
                             "Fetching Vehicles", "Fetching Files"}));
    EXPECT_EQ(counters, std::vector<int>({2, 3, 4, 0, 1}));
    EXPECT_EQ(l->tipsText->text, "Tip: a");

    rig.Prefs().SetInt("TipShown", 4);  // a screen left it past the tips
    // No frame is stepped from here on, so the first screen's status call can't move the counter
    // between the write and the read.
    Loading* next = Make(true);
    EXPECT_EQ(next->tipsText->text, "") << "4 is no tip";
    // An index past the tips shows nothing and restarts the counter at 0; it does not count on to
    // 5.
    EXPECT_EQ(rig.Prefs().GetInt("TipShown", -1), 0);
    rig.Prefs().SetInt("TipShown", 2);
    Loading* third = Make(true);
    EXPECT_EQ(third->tipsText->text, "Tip: c");
    // 2 is the last of the three tips, so moving on from it wraps to 0.
    EXPECT_EQ(rig.Prefs().GetInt("TipShown", -1), 0);
}

TEST_F(LoadingScreen, WithoutATipsTextTheCounterStaysInMemoryAndAnEmptyTipListStoresZero) {
    Loading* plain = Make(false);
    plain->staticLoadingProgression = StaticLoadingProgression::Duration;
    plain->simpleLoadingDuration = 100.0f;
    // 1.05 s covers just the first status call. The counter in memory begins at 0, which is the
    // line Fetching Files.
    rig.Seconds(1.05);
    EXPECT_EQ(plain->loadingText->text, "Fetching Files");
    EXPECT_FALSE(rig.Prefs().HasKey("TipShown"));

    rig.Prefs().SetInt("TipShown", 1);
    // With an empty list any counter is out of range, so the stored 1 is handled like the 4 in the
    // test above: no text, and 0 stored.
    Loading* empty = Make(true, {});
    EXPECT_EQ(empty->tipsText->text, "");
    EXPECT_EQ(rig.Prefs().GetInt("TipShown", -1), 0);
}

TEST_F(LoadingScreen, NoStatusTextStopsTheRepeatingCallAndANegativeCounterStartsOver) {
    Loading* l = Make(true);
    l->staticLoadingProgression = StaticLoadingProgression::Duration;
    l->simpleLoadingDuration = 100.0f;
    // The text goes away before the first status call is due at one second. When that call finds
    // no text it cancels its own repetition, which the 1.1 s below leaves time for.
    l->loadingText.Reset();
    rig.world.GetTime().SetTimeScale(0.0f);  // the level's pause; the screen starts time again
    rig.Seconds(1.1);
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(l->IsInvoking("ShowLoadingText"));
    rig.Prefs().SetInt("TipShown", -3);
    Loading* next = Make(true);
    // A counter below 0 is treated like one past the end.
    EXPECT_EQ(next->tipsText->text, "");
    EXPECT_EQ(rig.Prefs().GetInt("TipShown", -1), 0);
}

// ---------------------------------------------------------------- small loaders

TEST(SceneLoaders, DemoLoadingLoadsTheNextSceneOneFrameAfterItsBarIsFull) {
    FrontendRig rig;
    rig.world.SetBuildList({"scenes/demo.scene.json", kEmpty});
    ASSERT_TRUE(rig.world.LoadSceneNow(0)) << rig.world.LastLoadError();
    int frames = 0;
    // The demo scene is index 0, so leaving 0 marks the load; the frame cap ends the loop if it
    // never comes.
    while (rig.world.ActiveSceneBuildIndex() == 0 && frames < 100) {
        rig.world.Step(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "the loading screen's 14, then one more";
}

TEST(SceneLoaders, DemoLoadingWithoutNextSceneFillsItsBarAndStays) {
    FrontendRig rig;
    rig.world.SetBuildList({kEmpty, kEmpty});
    Object* o = rig.world.CreateObject("Demo");
    o->SetActive(false);
    auto* demo = o->AddComponent<DemoLoading>();
    demo->fillerImage = rig.world.CreateObject("Bar")->AddComponent<UiImage>();
    demo->fillerImage->SetFillAmount(0.0f);
    o->SetActive(true);
    // Sixty frames are four times the fifteen that the demo scene above needs, so staying put is
    // not a matter of too short a wait.
    rig.Frames(60, 1.0f / 60.0f);
    EXPECT_EQ(demo->fillerImage->FillAmount(), 1.0f);
    // -1 is the index as long as no scene of the build list has been loaded.
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), -1);
}

TEST(SceneLoaders, VerticalLoaderTurnsTheScreenFirstThenLoadsAfterItsWait) {
    FrontendRig rig;
    rig.world.SetBuildList({kEmpty, kEmpty});
    Object* o = rig.world.CreateObject("Vertical");
    o->SetActive(false);
    auto* v = o->AddComponent<VerticalSceneLoader>();
    v->vertical = false;
    v->loadingTime = 1.0f;
    v->sceneIndex = 1;
    // Starting in portrait means the landscape request checked below has to come from the loader.
    rig.screen->SetOrientation(ScreenOrientation::Portrait);
    o->SetActive(true);
    rig.Frames(1);
    EXPECT_EQ(rig.screen->RequestedOrientation(), ScreenOrientation::LandscapeLeft);
    // With the first frame's 0.02 s this makes 0.92 s, short of loadingTime; the next 0.2 s
    // carries it past 1 s.
    rig.Seconds(0.9);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), -1);
    rig.Seconds(0.2);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), 1);
}

TEST(SceneLoaders, AnimationEventLoadsOnlyAboveHalfWeightAndReleasesAssetsEitherWay) {
    FrontendRig rig;
    rig.world.SetBuildList({kEmpty, kEmpty});
    std::vector<std::string> errors;
    // This pointer keeps the asset in use through the unload. The result of the next load is
    // dropped at once, so that asset has no holder.
    auto held = rig.assets->Load<SetupSO>("data/setup.asset.json", errors);
    rig.assets->Load<SetupSO>("data/other.asset.json", errors);  // a file nobody holds
    Object* o = rig.world.CreateObject("Loader");
    auto* loader = o->AddComponent<SceneLoader>();
    loader->sceneIndex = 1;
    loader->unloadAssets = true;
    held->sLevelIndex = 7;
    AnimationEvent e;
    // Exactly half is still refused, as the weight has to be greater than 0.5. SendMessage returns
    // 1 all the same, because the method is reached and only the load is skipped.
    e.weight = 0.5f;
    EXPECT_EQ(SendMessage(*o, "OnLoad", e), 1);
    rig.Frames(1);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), -1);
    // The 7 was written in memory only. Getting it back shows that the same object is handed out;
    // a fresh read would bring whatever the file holds.
    EXPECT_EQ(rig.assets->Load<SetupSO>("data/setup.asset.json", errors)->sLevelIndex, 7)
        << "an asset in use keeps its run-time writes";
    e.weight = 0.51f;
    SendMessage(*o, "OnLoad", e);
    rig.Frames(1);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), 1);
}

TEST(SceneLoaders, SceneLoadOpensBuildIndexOne) {
    FrontendRig rig;
    rig.world.SetBuildList({kEmpty, kEmpty});
    rig.world.CreateObject("Boot")->AddComponent<SceneLoad>();
    rig.Frames(1);
    EXPECT_EQ(rig.world.ActiveSceneBuildIndex(), 1);
}

// ---------------------------------------------------------------- animation helpers

TEST(AnimationHelpers, DelayedPlaysWaitInScaledTimeAndPlayEachCall) {
    FrontendRig rig;
    Object* o = rig.world.CreateObject("Animated");
    auto* animator = o->AddComponent<Animator>();
    animator->controller = {test::TimedStates({{"Idle", 0.8f}, {"Wave", 1.0f}}), "anim"};
    auto* player = o->AddComponent<PlayAnimationFromController>();
    player->_animator = animator;
    rig.Frames(1);
    rig.world.GetTime().SetTimeScale(0.0f);
    // The message carries only the state's name, so the delay is the default half second.
    EXPECT_EQ(SendMessage(*o, "PlayAnimationWithDelay", std::string("Wave")), 1);
    rig.Seconds(1.0);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "time stands still";
    rig.world.GetTime().SetTimeScale(1.0f);
    // The second spent at time scale 0 did not count, and the play is still pending. 0.52 s takes
    // it just past its 0.5 s.
    rig.Seconds(0.52);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");

    player->PlayAnimation("Idle");
    player->PlayAnimationAfterPreviousAnimation("Wave");  // after Idle's 0.8 s
    rig.Seconds(0.7);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    rig.Seconds(0.2);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
    player->_animator.Reset();
    player->PlayAnimationWithDelay("Idle", 0.1f);  // nothing without an animator
    rig.Seconds(0.2);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
}

TEST(AnimationHelpers, PanelSwitchPlaysAStateOnceButSwapsThePanelsEveryTime) {
    FrontendRig rig;
    Object* o = rig.world.CreateObject("Switch");
    auto* animator = o->AddComponent<Animator>();
    animator->controller = {test::TimedStates({{"Idle", 1.0f}, {"Slide", 0.4f}}), "anim"};
    auto* sw = o->AddComponent<PanelSwitchAnimator>();
    sw->animator = animator;
    Object* a = rig.world.CreateObject("A");
    Object* b = rig.world.CreateObject("B");
    b->SetActive(false);
    rig.Frames(1);
    // The second argument is shown and the third hidden once the state's length has passed: 0.3 s
    // lies inside the slide's 0.4 s, 0.5 s beyond it.
    sw->ToggleObjectAnimation("Slide", b, a);
    rig.Seconds(0.3);
    EXPECT_TRUE(a->ActiveSelf());
    rig.Seconds(0.2);
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(a->ActiveSelf());
    rig.Seconds(0.5);  // the slide has ended and the controller idles in it
    // Read with no step before the comparison, so the time can differ only if the call itself
    // restarts the state.
    const float before = animator->NormalizedTime();
    sw->ToggleObjectAnimation("Slide", a, b);
    EXPECT_EQ(animator->NormalizedTime(), before) << "not played again";
    rig.Seconds(0.5);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
}

// A scene binds the helpers' operations of several arguments to buttons: the panel switch with
// its state and two panels, and the delayed play with its seconds beside the half-second one.
TEST(AnimationHelpers, AScenesButtonsBindTheOperationsOfSeveralArguments) {
    FrontendRig rig;
    RegisterAllAssetLoaders(*rig.assets);
    ASSERT_TRUE(rig.world.LoadSceneFileNow("scenes/panels.scene.json"))
        << rig.world.LastLoadError();
    rig.Frames(1);
    // Pressing the button runs the binding stored in the scene file, arguments included, which a
    // direct call to the helper would bypass.
    auto press = [&](const char* name) {
        rig.world.FindObject(name)->GetComponent<Button>()->Press();
    };
    const Animator* animator = rig.world.FindObject("Switch")->GetComponent<Animator>();
    Object* panels = rig.world.FindObject("Panels");
    Object* main = panels->Find("Main");
    Object* settings = panels->Find("Settings");
    ASSERT_NE(settings, nullptr);

    press("Open Settings");
    EXPECT_EQ(animator->CurrentStateName(), "Slide");
    // The samples close in on each delay from both sides: 0.36 and 0.42 s around 0.4, then 0.26
    // and 0.32 s around 0.3, and last 0.46 and 0.52 s around the default 0.5.
    rig.Seconds(0.36);
    EXPECT_TRUE(main->ActiveSelf()) << "the slide's 0.4 s first";
    rig.Seconds(0.06);
    EXPECT_TRUE(settings->ActiveSelf());
    EXPECT_FALSE(main->ActiveSelf());

    press("Wave Soon");
    rig.Seconds(0.26);
    EXPECT_EQ(animator->CurrentStateName(), "Slide");
    rig.Seconds(0.06);
    EXPECT_EQ(animator->CurrentStateName(), "Wave") << "after its own 0.3 s";
    // Wave is current by now, so without going back to Idle the next press would have no visible
    // effect to time.
    rig.world.FindObject("Switch")->GetComponent<PlayAnimationFromController>()->PlayAnimation(
        "Idle");
    press("Wave Later");
    rig.Seconds(0.46);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    rig.Seconds(0.06);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
}

}  // namespace
}  // namespace furrow
