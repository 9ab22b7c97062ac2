// Mode buttons and the level list: locks, played and current marks from the stored progress,
// the preselected level, the mode's own list, and the scroll ticks.
#include <gtest/gtest.h>

#include "frontend/LevelSelect.h"
#include "frontend/MenuFixture.h"
#include "platform/services/ButtonShine.h"

namespace furrow {
namespace {

using test::FrontendRig;
using test::MenuFixture;

// Positions of a button's children, in the order BuildList creates them. The same numbers go into
// the assets as child indices, so a change of order has to be made in both places. The enum is
// unscoped so that the values pass as plain ints.
enum Child { Lock = 0, Number = 1, Current = 2, Complete = 3, Reward = 4 };

// Plain pointers to one mode's objects. The rig's world owns them, so they must not be used after
// the rig is gone.
struct ModeList {
    Object* scroll = nullptr;
    Object* content = nullptr;
    Object* container = nullptr;
    std::vector<Object*> buttons;
};

// Sets up a mode-selection screen with two modes, farming with 8 levels and tug with 3. Each mode
// has ten buttons, more than its levels, so the surplus shows whether a build hides what it does
// not need.
class LevelList : public ::testing::Test {
protected:
    void SetUp() override {
        menu.Open();
        menu.screenManager->SwitchCanvas(ScreenType::ModeSelection);
        Object* canvas = menu.canvases[static_cast<int>(ScreenType::ModeSelection)];
        Object* o = rig.world.CreateObject("LevelSelect", canvas);
        // The component is added to an inactive object and stays so until its modes are filled in,
        // so that it is not enabled with an empty list.
        o->SetActive(false);
        levels = o->AddComponent<LevelSelect>();
        for (int mode = 0; mode < 2; ++mode) {
            auto asset = std::make_shared<LevelSelectSO>();
            asset->totalLevels = mode == 0 ? 8 : 3;
            asset->useLevelStatus = true;
            asset->hasLevelLock = asset->hasSeparateLevelNumber = true;
            asset->hasCurrentLevel = asset->hasLevelComplete = true;
            asset->levelLockChildCount = Lock;
            asset->levelNumberChildCount = Number;
            asset->currentLevelChildCount = Current;
            asset->levelCompleteChildCount = Complete;
            asset->scrollSoundDelay = 0.2f;
            asset->ContentLeft = 30.0f;
            asset->ContentRight = 50.0f;
            // The two modes store their progress under different keys, which lets a test prove
            // that one mode does not read the other's.
            asset->prefName = mode == 0 ? "FarmingProgress" : "TugProgress";
            assets[mode] = asset;
            lists[mode] = BuildList(canvas, mode, 10);
            LevelDetails d;
            // The list shares this asset with the fixture's own array, so a test can change a
            // setting through the array after SetUp and the next build will see it.
            d.levelSelectSO = {asset, mode == 0 ? "farming" : "tug"};
            for (Object* b : lists[mode].buttons) d.buttons.emplace_back(b);
            d.parentContainer = lists[mode].container;
            d.scrollRect = lists[mode].scroll->GetComponent<ScrollView>();
            d.contentRectTransfrom = lists[mode].content->GetComponent<RectTransform>();
            // The details are complete before they are added, because push_back stores a copy and
            // later changes to the local variable would be lost.
            levels->modeLevels.push_back(d);
        }
        o->SetActive(true);
        Object* b = rig.world.CreateObject("Farming", canvas);
        modeButton = b->AddComponent<ModeSelect>();
    }

    // Builds one mode's scroll view with its buttons. Everything starts active with all marks
    // showing, so a mark found off later was switched off by the list.
    ModeList BuildList(Object* canvas, int mode, int count) {
        World& w = rig.world;
        ModeList l;
        l.container = w.CreateObject("Container " + std::to_string(mode), canvas);
        l.scroll = w.CreateObject("List " + std::to_string(mode), canvas);
        auto* rt = l.scroll->AddComponent<RectTransform>();
        rt->sizeDelta = {600, 200};
        l.content = w.CreateObject("Content", l.scroll);
        auto* content = l.content->AddComponent<RectTransform>();
        // The content is stretched between the view's left and right edges, so its place is given
        // by insets from them, which is what a mode's left and right values set.
        content->anchorMin = {0, 0};
        content->anchorMax = {1, 1};
        content->sizeDelta = {1400, 0};
        auto* view = l.scroll->AddComponent<ScrollView>();
        view->content = content;
        view->movementType = ScrollView::MovementType::Clamped;
        for (int i = 0; i < count; ++i) {
            Object* b = w.CreateObject("Level " + std::to_string(i + 1), l.content);
            b->AddComponent<RectTransform>();
            b->AddComponent<UiImage>();
            b->AddComponent<Button>();
            b->AddComponent<ButtonShine>();
            // The children must be created in the order of the Child enum, as they are found by
            // index and not by name. The reward comes last and separately because it also needs a
            // text component.
            for (const char* name : {"Lock", "Number", "Current", "Complete"})
                w.CreateObject(name, b);
            w.CreateObject("Reward", b)->AddComponent<Text>();
            l.buttons.push_back(b);
        }
        return l;
    }

    // The button's look as "lock number interactable current complete shine", 1 for on.
    std::string Look(int mode, int i) const {
        // A locked button reads "100011": lock on, number off, not clickable, current mark off,
        // complete mark on as built, shine on as built. The order matches the tables of expected
        // looks.
        Object* b = lists[mode].buttons[static_cast<std::size_t>(i)];
        std::string s;
        for (int c : {Lock, Number}) s += b->Child(c)->ActiveSelf() ? '1' : '0';
        s += b->GetComponent<Button>()->interactable ? '1' : '0';
        for (int c : {Current, Complete}) s += b->Child(c)->ActiveSelf() ? '1' : '0';
        s += b->GetComponent<ButtonShine>()->Enabled() ? '1' : '0';
        return s;
    }

    FrontendRig rig;
    // Built from the rig, so the rig has to stay declared above it: members are constructed in the
    // order of declaration.
    MenuFixture menu{rig};
    LevelSelect* levels = nullptr;
    ModeSelect* modeButton = nullptr;
    std::shared_ptr<LevelSelectSO> assets[2];
    ModeList lists[2];
};

// One stored progress and what the list must make of it. The looks cover all ten buttons,
// including the two that are hidden because the mode has 8 levels.
struct ProgressCase {
    int progress;                    // stored for the farming mode; < 0: none stored
    std::vector<std::string> looks;  // buttons 0..9
    // The stored progress held to the range of the buttons: 3 gives 3, but 12 gives 9, the index
    // of the last of ten. With nothing stored it is 0.
    int preselected;
    // The progress as stored, without that limit, so 12 stays 12.
    int levelForm;
};

// "lock number interactable current complete shine": a passed level shows its number and the
// complete mark, the newest unlocked one the current mark and the shine, a locked one its lock
// (and its shine left as it was).
const ProgressCase kProgressCases[] = {
    {-1,
     {"011101", "100011", "100011", "100011", "100011", "100011", "100011", "100011", "100011",
      "100011"},
     0,
     0},
    {3,
     {"011010", "011010", "011010", "011101", "100011", "100011", "100011", "100011", "100011",
      "100011"},
     3,
     3},
    // Past the last button: all open, none current, the last (hidden) button preselected.
    {12,
     {"011010", "011010", "011010", "011010", "011010", "011010", "011010", "011010", "011010",
      "011010"},
     9,
     12},
};

// Joins the list fixture with a row of the table, so each row runs as a test of its own on a newly
// built menu.
class LevelLocks : public LevelList, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelLocks, MarksAndThePreselectedLevelFollowTheStoredProgress) {
    const ProgressCase& c = GetParam();
    // A negative value leaves the key unwritten, which tests a first start and not a stored
    // number.
    if (c.progress >= 0) rig.Prefs().SetInt("FarmingProgress", c.progress);
    rig.Prefs().SetInt("TugProgress", 2);  // another mode's progress counts for nothing here
    modeButton->OnModeSelect(0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Look(0, i), c.looks[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(menu.Setup().sModeIndex, 0);
    EXPECT_EQ(menu.Setup().sLevelIndex, c.preselected);
    EXPECT_EQ(assets[0]->levelForm, c.levelForm);
    // Visibility goes by the mode's 8 levels and not by progress, so buttons 8 and 9 are hidden
    // even in the case where they are unlocked.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lists[0].buttons[static_cast<std::size_t>(i)]->ActiveSelf(), i < 8) << i;
    // A choice by hand replaces the preselected level, whatever the progress was.
    levels->SelectLevel(2);
    EXPECT_EQ(menu.Setup().sLevelIndex, 2);
}

INSTANTIATE_TEST_SUITE_P(Progress, LevelLocks, ::testing::ValuesIn(kProgressCases));

TEST_F(LevelList, WithoutLevelStatusOnlyTheLockTheNumberAndTheButtonChange) {
    assets[0]->useLevelStatus = false;
    // No build would arrive at -7, so finding it again at the end proves that the field was not
    // written.
    assets[0]->levelForm = -7;
    rig.Prefs().SetInt("FarmingProgress", 1);
    modeButton->OnModeSelect(0);
    // Progress 1 unlocks buttons 0 and 1 and leaves 2 locked. The last three digits stay 1
    // throughout because BuildList leaves both marks and the shine on.
    EXPECT_EQ(Look(0, 0), "011111") << "the marks and the shine as the scene set them";
    EXPECT_EQ(Look(0, 1), "011111");
    EXPECT_EQ(Look(0, 2), "100111");
    EXPECT_EQ(assets[0]->levelForm, -7);
}

// Every card says what its win pays, locked or not; a level the list pays nothing for hides it.
TEST_F(LevelList, CardsShowTheCoinsTheirWinPays) {
    assets[0]->hasLevelReward = true;
    assets[0]->levelRewardChildCount = Reward;
    // The list is shorter than the 8 levels on purpose: index 2 tests a negative amount, index 3 a
    // level with no entry at all.
    assets[0]->levelRewards = {500, 700, -1};
    rig.Prefs().SetInt("FarmingProgress", 0);
    modeButton->OnModeSelect(0);
    // Returns "hidden" for an inactive card, so that a stale text on a hidden object cannot pass
    // for a shown reward.
    auto reward = [&](int i) {
        Object* r = lists[0].buttons[static_cast<std::size_t>(i)]->Child(Reward);
        return r->ActiveSelf() ? r->GetComponent<Text>()->text : std::string("hidden");
    };
    EXPECT_EQ(reward(0), "500");
    EXPECT_EQ(reward(1), "700") << "a locked level shows what there is to play for";
    EXPECT_EQ(reward(2), "hidden") << "a negative amount is no reward";
    EXPECT_EQ(reward(3), "hidden") << "past the list";
}

TEST_F(LevelList, AModeShowsItsOwnListAndInsetsAndHidesTheOther) {
    rig.Prefs().SetInt("TugProgress", 2);
    // The farming mode is opened first so that its list is showing and the switch to the other
    // mode really has something to hide.
    modeButton->OnModeSelect(0);
    modeButton->OnModeSelect(1);
    for (Object* o : {lists[0].scroll, lists[0].container}) EXPECT_FALSE(o->ActiveSelf());
    for (Object* o : {lists[1].scroll, lists[1].content, lists[1].container})
        EXPECT_TRUE(o->ActiveSelf());
    const auto* content = lists[1].content->GetComponent<RectTransform>();
    // 30 and 50 are the insets SetUp gave the asset, now found on the content's own transform.
    EXPECT_FLOAT_EQ(content->Left(), 30.0f);
    EXPECT_FLOAT_EQ(content->Right(), 50.0f);
    EXPECT_EQ(menu.Setup().sModeIndex, 1);
    // The level comes from the tug key. Farming has nothing stored and would have given 0.
    EXPECT_EQ(menu.Setup().sLevelIndex, 2);
}

TEST_F(LevelList, AnInactiveListIsNotRebuiltAndAModeOutsideTheListChangesNothing) {
    levels->GetObject().SetActive(false);
    modeButton->OnModeSelect(0);
    // Button 9 serves as the probe in this test: any build for 8 levels would hide it, so as long
    // as it is active no list was built.
    EXPECT_TRUE(lists[0].buttons[9]->ActiveSelf()) << "not built while inactive";
    levels->GetObject().SetActive(true);
    LogCapture log;
    // Only modes 0 and 1 exist. The call must leave the lists alone and say so in the log, without
    // reading past the end.
    modeButton->OnModeSelect(5);
    EXPECT_TRUE(lists[0].buttons[9]->ActiveSelf());
    EXPECT_TRUE(log.Contains("mode 5 has no level list"));
}

// A player with progress opens the list on the level to play, in view, with the keyboard's
// focus to start there.
TEST_F(LevelList, TheListOpensOnTheLevelToPlay) {
    // A negative right inset pushes the content's edge beyond the view, which gives the list room
    // to scroll.
    assets[0]->ContentRight = -1400.0f;
    for (int i = 0; i < 10; ++i) {
        auto* rt = lists[0].buttons[static_cast<std::size_t>(i)]->GetComponent<RectTransform>();
        // Anchor and pivot at the left edge make the position the button's left side. Button i
        // spans 40 + 150i to 160 + 150i, so number 7 lies at 1090 to 1210 and is out of sight in a
        // view 600 wide until the list scrolls.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.5f};
        rt->anchoredPosition = {40.0f + 150.0f * static_cast<float>(i), 0.0f};
        rt->sizeDelta = {120.0f, 120.0f};
    }
    auto* scope = rig.world.CreateObject("Keys")->AddComponent<NavigationScope>();
    levels->navigation = scope;
    // Compares left and right edges only, since the list scrolls sideways, and asks for the whole
    // button to be inside the view.
    auto inView = [&](int i) {
        const UiRect v = lists[0].scroll->GetComponent<RectTransform>()->ScreenRect();
        const UiRect b = lists[0]
                             .buttons[static_cast<std::size_t>(i)]
                             ->GetComponent<RectTransform>()
                             ->ScreenRect();
        return b.min.x >= v.min.x && b.max.x <= v.max.x;
    };
    rig.Prefs().SetInt("FarmingProgress", 7);
    modeButton->OnModeSelect(0);
    EXPECT_TRUE(inView(7));
    // There must be exactly one entry. The focus is replaced by each build and not added to, so
    // the second build below finds its own button at index 0.
    ASSERT_EQ(scope->firstSelected.size(), 1u);
    EXPECT_EQ(&scope->firstSelected[0]->GetObject(), lists[0].buttons[7]);
    // Going back to progress 0 leaves the view scrolled far to the right, so the new build has to
    // bring it back as well as move the focus.
    rig.Prefs().SetInt("FarmingProgress", 0);
    modeButton->OnModeSelect(0);
    EXPECT_TRUE(inView(0)) << "a new build starts again";
    EXPECT_EQ(&scope->firstSelected[0]->GetObject(), lists[0].buttons[0]);
}

TEST_F(LevelList, ScrollingTicksOncePerStepOfTravelInEitherDirection) {
    assets[0]->ContentRight = -1400.0f;  // the content reaches past the view's right edge
    modeButton->OnModeSelect(0);
    rig.Frames(1);
    auto* view = lists[0].scroll->GetComponent<ScrollView>();
    // Sets the position and then calls the sound handler directly, so the test decides which
    // positions the handler gets to see.
    auto scrollTo = [&](float p) {
        view->SetHorizontalNormalizedPosition(p);
        levels->ScrollRectSound();
    };
    // The step is the asset's 0.2, measured from the position of the last tick. From 0, a move to
    // 0.15 is too short, but 0.25 ticks and becomes the new reference.
    scrollTo(0.15f);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("scroll"), 0);
    scrollTo(0.25f);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("scroll"), 1);
    scrollTo(0.1f);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("scroll"), 1) << "0.15 back from 0.25 is less than a step";
    // 0.25 back from the last tick at 0.25 exceeds the step. The silent stop at 0.1 must not have
    // moved the reference, or the remaining 0.1 would be too short to tick.
    scrollTo(0.0f);
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("scroll"), 2);
    EXPECT_NEAR(levels->modeLevels[0].oldPos, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace furrow
