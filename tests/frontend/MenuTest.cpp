// The menu's screens, its buttons and its manager, on the fixture's nine canvases.
#include <gtest/gtest.h>

#include "core/GameEvents.h"
#include "frontend/Frontend.h"
#include "frontend/MenuFixture.h"
#include "support/Registration.h"

namespace furrow {
namespace {

using test::FrontendRig;
using test::MenuFixture;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- screens

TEST(MenuScreens, StartShowsOnlyTheFirstMainMenuAndASwitchShowsTheFirstOfItsType) {
    FrontendRig rig;
    MenuFixture menu(rig);
    // A second MainMenu and a second Garage further down the list, and a canvas outside it.
    Object* extra = rig.world.CreateObject("Second MainMenu");
    extra->AddComponent<MenuScreenController>()->screenType = ScreenType::MainMenu;
    Object* extraGarage = rig.world.CreateObject("Second Garage");
    extraGarage->AddComponent<MenuScreenController>()->screenType = ScreenType::VehicleSelection;
    Object* outside = rig.world.CreateObject("Outside");
    outside->AddComponent<MenuScreenController>()->screenType = ScreenType::Settings;
    // A reference, so the edits below change the manager's own list, and they are made before Open
    // because opening already picks the first screen from it.
    auto& list = menu.screenManager->canvasControllerList;
    // Position 3 lies behind the fixture's MainMenu (0) and VehicleSelection (2), so both extras
    // come later in the list than the canvases they duplicate. A search that took the last match
    // would show the extras and fail here.
    list.insert(list.begin() + 3,
                Ref<MenuScreenController>(extra->GetComponent<MenuScreenController>()));
    list.emplace_back(extraGarage->GetComponent<MenuScreenController>());
    menu.Open();

    EXPECT_EQ(menu.Shown(), Strings{"MainMenu"});
    EXPECT_FALSE(extra->ActiveSelf());
    menu.screenManager->SwitchCanvas(ScreenType::VehicleSelection);
    EXPECT_EQ(menu.Shown(), Strings{"VehicleSelection"});
    EXPECT_FALSE(extraGarage->ActiveSelf());
    // The extra Garage has the same screen type, so the component itself is compared; a check of
    // the type could not tell the two apart.
    EXPECT_EQ(menu.screenManager->lastActiveCanvas.Get(),
              menu.canvases[2]->GetComponent<MenuScreenController>());
    menu.screenManager->SwitchCanvas(ScreenType::MainMenu);
    EXPECT_EQ(menu.Shown(), Strings{"MainMenu"});
    EXPECT_FALSE(extra->ActiveSelf());
    EXPECT_TRUE(outside->ActiveSelf()) << "not in the list: never touched";
}

TEST(MenuScreens, AMissingTypeWarnsAndLeavesNothingShownUntilTheNextSwitch) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.screenManager->canvasControllerList.erase(
        menu.screenManager->canvasControllerList.begin() + 7);  // QuitGame
    // Once out of the list this canvas is no longer hidden by the manager. Left active, it would
    // turn up in Shown() and spoil the comparisons below.
    menu.canvases[7]->SetActive(false);
    menu.Open();
    // Capturing starts after Open, so the count covers the failed switch alone.
    LogCapture log;
    menu.screenManager->SwitchCanvas(ScreenType::QuitGame);
    EXPECT_EQ(log.Count("The desired canvas was not found!"), 1);
    // The screen shown before is hidden even though no replacement is found, which is why the
    // result is empty and not MainMenu.
    EXPECT_EQ(menu.Shown(), Strings{});
    menu.screenManager->SwitchCanvas(ScreenType::Settings);
    EXPECT_EQ(menu.Shown(), Strings{"Settings"});
}

TEST(MenuScreens, AnEmptyListWarnsOnceAtCreation) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.screenManager->canvasControllerList.clear();
    // Unlike in the test above, capturing has to start before Open, since the warning is raised
    // while the menu opens.
    LogCapture log;
    menu.Open();
    EXPECT_EQ(log.Count("The desired canvas was not found!"), 1);
    EXPECT_EQ(menu.Shown().size(), 9u) << "nothing hidden";
}

TEST(MenuScreens, SwitchingToTheShownScreenRunsItsDisableAndEnableAgain) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.Open();
    struct Counter : Component {
        int enables = 0;
        int disables = 0;
        void OnEnabled() override { ++enables; }
        void OnDisabled() override { ++disables; }
    };
    // The canvas is already shown, so adding the component counts as its first enable. The switch
    // then disables and enables it once more: 1 + 1 = 2 enables and 1 disable.
    auto* c = menu.canvases[0]->AddComponent<Counter>();
    menu.screenManager->SwitchCanvas(ScreenType::MainMenu);
    EXPECT_EQ(c->enables, 2);
    EXPECT_EQ(c->disables, 1);
}

TEST(MenuScreens, ASwitcherButtonSwitchesAtOnceWithoutASound) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.Open();
    Object* o = rig.world.CreateObject("ToSettings", menu.buttons);
    o->AddComponent<RectTransform>();
    o->AddComponent<UiImage>();
    o->AddComponent<Button>();
    o->AddComponent<MenuScreenSwitcher>()->desiredScreenType = ScreenType::Settings;
    rig.Frames(1);
    // This object carries a plain Button and a MenuScreenSwitcher but no MenuButtonController, so
    // it is tapped directly and no button sound is expected.
    rig.Tap(*o);
    EXPECT_EQ(menu.Shown(), Strings{"Settings"});
    EXPECT_EQ(rig.Plays("button"), 0);
    // The calls were not cleared after Open, and these two are the ones opening the menu makes.
    // The switch itself therefore adds none, although the Settings button in the table below does
    // change banners.
    EXPECT_EQ(rig.ads->Calls(), Strings({"HideAllBanners()", "ShowBanner(SmallTop)"}));
}

// ---------------------------------------------------------------- buttons

struct ButtonCase {
    ButtonType type;
    const char* screen;  // shown after the click; "" for none changed
    Strings ads;         // advertising calls of the click, in order
    std::string event;   // analytics event, "" for none
};

// Each case starts on MainMenu, even for a button that belongs to another screen, so the expected
// banner calls follow from the button type and not from what is showing. The numbers in the event
// names are the vehicle and mode indices the test sets, 3 and 1. Quit_Game_Yes has no row because
// it switches no screen; it has its own test.
const ButtonCase kButtonCases[] = {
    {ButtonType::Play_Game, "VehicleSelection", {}, ""},
    {ButtonType::Settings, "Settings", {"HideBanner(SmallTop)", "ShowBanner(AdaptiveTop)"}, ""},
    {ButtonType::Settings_Close,
     "MainMenu",
     {"HideBanner(AdaptiveTop)", "ShowBanner(SmallTop)"},
     ""},
    {ButtonType::Quit_Game, "QuitGame", {"HideBanner(SmallTop)", "ShowBanner(AdaptiveTop)"}, ""},
    {ButtonType::Quit_Game_No, "MainMenu", {"HideBanner(AdaptiveTop)", "ShowBanner(SmallTop)"}, ""},
    {ButtonType::Back_From_Vehicle, "MainMenu", {}, ""},
    {ButtonType::Vehicle_Select, "ModeSelection", {}, "Tractor_Selected: 3"},
    {ButtonType::Vehicle_Customization, "VehicleCustomization", {}, ""},
    {ButtonType::Back_From_Customization, "VehicleSelection", {}, ""},
    {ButtonType::Mode_Select, "LevelSelection", {}, "Mode_Selected: 1"},
    {ButtonType::Back_From_Mode, "VehicleSelection", {}, ""},
    {ButtonType::Level_Select,
     "Loading",
     {"HideAllBanners()", "ShowInterstitial()", "ShowBanner(SmallTop)"},
     ""},
    {ButtonType::Back_From_level, "ModeSelection", {}, ""},
    {ButtonType::Vertical_Loading, "VerticalLoading", {}, ""},
};

class MenuButtonTable : public ::testing::TestWithParam<ButtonCase> {};

// Without a transition animator every button switches at once (Level_Select after its
// interstitial); each plays the button sound once.
TEST_P(MenuButtonTable, ScreenBannersAndAnalytics) {
    const ButtonCase& c = GetParam();
    // The rig and menu are rebuilt for each pass, so no calls, events or sounds carry over from
    // online to offline.
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        FrontendRig rig(online);
        MenuFixture menu(rig);
        menu.Setup().sVehicleIndex = 3;
        menu.Setup().sModeIndex = 1;
        MenuButtonController* b = menu.AddButton(c.type);
        menu.Open();
        // Opening the menu makes advertising calls and, online, sends an event of its own. Both
        // records are emptied so that what follows belongs to the click.
        rig.ads->Clear();
        rig.analytics->Clear();
        menu.Click(b);
        rig.Seconds(2.0);
        EXPECT_EQ(menu.Shown(), Strings{c.screen});
        EXPECT_EQ(rig.Plays("button"), 1);
        Strings ads = c.ads;
        // Offline, Level_Select skips the interstitial and the banner calls around it. The other
        // rows keep their banner calls with or without a connection.
        if (!online && c.type == ButtonType::Level_Select) ads.clear();  // a plain switch
        EXPECT_EQ(rig.ads->Calls(), ads);
        std::vector<AnalyticsEvent> events;
        if (online && !c.event.empty()) events.push_back({c.event, false, "", ""});
        EXPECT_EQ(rig.analytics->Events(), events);
        EXPECT_FALSE(rig.world.QuitRequested());
        // Matters mostly for Level_Select: the ads cover must be down again and time running at
        // normal speed once its screen is reached.
        EXPECT_FALSE(menu.cover->ActiveSelf());
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    }
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ButtonCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << EnumName(c.type);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonTable, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) {
                             // The enum's names, before any test runs.
                             test::RegisterOnce({&RegisterAllTypes});
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The enumerator names satisfy that as long as each
                             // button type has a single row in the table.
                             return EnumName(info.param.type);
                         });

TEST(MenuButtons, QuitYesPlaysTheSoundAndQuitsWithoutATransition) {
    FrontendRig rig;
    // The second argument gives the menu its transition animator. Without one, the check below
    // that no transition was requested would prove nothing.
    MenuFixture menu(rig, true);
    MenuButtonController* b = menu.AddButton(ButtonType::Quit_Game_Yes);
    menu.Open();
    rig.ads->Clear();
    menu.Click(b);
    // Checked before another frame runs: the request is made within the click and does not wait
    // for a covering animation.
    EXPECT_TRUE(rig.world.QuitRequested());
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("button"), 1);
    EXPECT_EQ(b->_currentState, "");
    EXPECT_EQ(menu.Shown(), Strings{"MainMenu"});
    EXPECT_EQ(rig.ads->Calls(), Strings{});
}

// The two waits bracket the moment of the switch: after 0.46 s the old screen must still be there,
// and after 0.46 + 0.1 = 0.56 s the new one must be, with the overlay already uncovering.
TEST(MenuButtons, AnimatedTransitionCoversSwitchesAfterTheCoveringLengthAndUncovers) {
    FrontendRig rig;
    MenuFixture menu(rig, true);
    MenuButtonController* b = menu.AddButton(ButtonType::Play_Game);
    menu.Open();
    EXPECT_EQ(menu.animator->CurrentStateName(), "Open") << "the menu opens uncovering";
    menu.Click(b);
    EXPECT_EQ(menu.animator->CurrentStateName(), "Close");
    rig.Seconds(0.46);
    EXPECT_EQ(menu.Shown(), Strings{"MainMenu"}) << "still covering";
    rig.Seconds(0.1);
    EXPECT_EQ(menu.Shown(), Strings{"VehicleSelection"});
    EXPECT_EQ(menu.animator->CurrentStateName(), "Open");
    // The button remembers the last state it requested, here Close for covering and then Open for
    // uncovering. The next test relies on this memory.
    EXPECT_EQ(b->_currentState, "Open");
}

// A button whose last request was the covering state does not restart it: the overlay that
// another button already closed stays where it is.
TEST(MenuButtons, ARequestForTheStateAButtonAskedLastIsNotPlayedAgain) {
    FrontendRig rig;
    MenuFixture menu(rig, true);
    MenuButtonController* b = menu.AddButton(ButtonType::Play_Game);
    menu.Open();
    // Set by hand, as though this button had already asked for Close. The click then leaves the
    // animator alone, but the wait and the switch after it still take place.
    b->_currentState = "Close";
    menu.Click(b);
    EXPECT_EQ(menu.animator->CurrentStateName(), "Open") << "Close not requested again";
    rig.Seconds(1.1);  // the wait reads the current (opening) state's length
    EXPECT_EQ(menu.Shown(), Strings{"VehicleSelection"});
}

// The animated road to the loading screen: cover, the ads cover and frozen time, 1 s, the
// interstitial, 0.5 s, time runs, cover again, then the loading screen with no banner shown.
TEST(MenuButtons, AnimatedLevelSelectFreezesTimeOneAndAHalfSecondsAndLeavesBannersHidden) {
    FrontendRig rig;
    MenuFixture menu(rig, true);
    MenuButtonController* b = menu.AddButton(ButtonType::Level_Select);
    menu.Open();
    rig.ads->Clear();
    menu.Click(b);
    rig.Seconds(0.5);
    ASSERT_TRUE(menu.cover->ActiveSelf());
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
    EXPECT_EQ(menu.animator->CurrentStateName(), "Open") << "uncover asked at once";
    // Measured in real time, because scaled time stands still while the scale is 0. The loop below
    // steps frames until the scale leaves 0, so a freeze that never ended would hang the test.
    const double frozenAt = rig.world.GetTime().RealtimeSinceStartup();
    while (rig.world.GetTime().TimeScale() == 0.0f) rig.Frames(1);
    // 1 s before the interstitial plus 0.5 s after it. The tolerance takes in the time already
    // frozen when the start was read and the length of the last frame.
    EXPECT_NEAR(rig.world.GetTime().RealtimeSinceStartup() - frozenAt, 1.5, 0.05);
    EXPECT_EQ(rig.ads->Calls(), Strings({"HideAllBanners()", "ShowInterstitial()"}));
    EXPECT_EQ(menu.animator->CurrentStateName(), "Close");
    EXPECT_EQ(menu.Shown(), Strings{"MainMenu"}) << "the screen the button was on";
    rig.Seconds(0.6);
    EXPECT_EQ(menu.Shown(), Strings{"Loading"});
    EXPECT_FALSE(menu.cover->ActiveSelf());
    EXPECT_EQ(menu.animator->CurrentStateName(), "Open");
    // The same list as before the switch: unlike the row without an animator, no
    // ShowBanner(SmallTop) follows the interstitial.
    EXPECT_EQ(rig.ads->Calls(), Strings({"HideAllBanners()", "ShowInterstitial()"}));
    for (Banner banner : {Banner::SmallTop, Banner::SmallTopLeft, Banner::AdaptiveTop})
        EXPECT_FALSE(rig.ads->IsBannerShowing(banner));
}

// ---------------------------------------------------------------- manager

TEST(MenuManager, OpensWithTimeRunningMusicBannersAndTheMainMenuEvent) {
    for (bool online : {true, false}) {
        FrontendRig rig(online);
        MenuFixture menu(rig);
        rig.world.GetTime().SetTimeScale(0.0f);  // a level left the game standing still
        menu.Open();
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
        EXPECT_TRUE(menu.garage->ActiveSelf());
        EXPECT_EQ(menu.coins->text, "0");
        EXPECT_EQ(rig.sound->bgAudioSource->clip.path, "menu");
        EXPECT_EQ(rig.ads->Calls(), Strings({"HideAllBanners()", "ShowBanner(SmallTop)"}));
        // Offline the Main_Menu event is not recorded, while the banner calls above are the same
        // in both passes.
        EXPECT_EQ(rig.analytics->Events().size(), online ? 1u : 0u);
        if (online) {
            EXPECT_EQ(rig.analytics->Events()[0], (AnalyticsEvent{"Main_Menu", false, "", ""}));
        }
    }
}

// The coin switch replaces the stored total, it does not add to it; the wipe comes first.
TEST(MenuManager, DevelopmentSwitchesWipeFirstThenSetTheCoins) {
    struct Case {
        bool clearData, addCoins;
        const char* coins;
        // The stored total is 40, so adding would give 10039 instead of 9999. In the first case a
        // wipe that ran after the coins were set would leave 0.
        bool vehicleKept;
    } cases[] = {{true, true, "9999", false},
                 {false, true, "9999", true},
                 {true, false, "0", false},
                 {false, false, "40", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clearData ? "clear " : "") + (c.addCoins ? "add" : ""));
        FrontendRig rig;
        rig.Prefs().SetInt("TotalCoins", 40);
        rig.Prefs().SetInt("Vehicles3", 1);
        MenuFixture menu(rig);
        menu.manager->clearData = c.clearData;
        menu.manager->addCoins = c.addCoins;
        menu.Open();
        EXPECT_EQ(menu.coins->text, c.coins);
        // The stored value is checked along with the text. After a wipe the key may be gone, and
        // the default of 0 then matches the expected "0".
        EXPECT_EQ(std::to_string(rig.Prefs().GetInt("TotalCoins", 0)), c.coins);
        EXPECT_EQ(rig.Prefs().HasKey("Vehicles3"), c.vehicleKept);
    }
}

TEST(MenuManager, CoinsChargedRefreshesTheTextWhileActiveOnly) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.Open();
    rig.Prefs().SetInt("TotalCoins", 250);
    GameEvents::OnCoinsCharged.Raise();
    EXPECT_EQ(menu.coins->text, "250");
    // With its object inactive the manager must ignore the event, so the text stays at 250
    // although the stored total is now 100.
    menu.managersObject->SetActive(false);
    rig.Prefs().SetInt("TotalCoins", 100);
    GameEvents::OnCoinsCharged.Raise();
    EXPECT_EQ(menu.coins->text, "250");
}

TEST(MenuManager, OpenUrlPlaysTheButtonSoundAndOpensOnlyWebAddresses) {
    FrontendRig rig;
    MenuFixture menu(rig);
    menu.Open();
    Strings opened;
    // Takes the place of the real opener and records each address that gets through, so the test
    // opens nothing.
    rig.device->SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    menu.manager->OpenURL("https://example.org/privacy");
    menu.manager->OpenURL("file:///etc/passwd");
    EXPECT_EQ(opened, Strings{"https://example.org/privacy"});
    menu.manager->FallSound();
    rig.Frames(1);
    // One for each OpenURL call: the refused address plays the sound too.
    EXPECT_EQ(rig.Plays("button"), 2);
    EXPECT_EQ(rig.Plays("fall"), 1);
}

}  // namespace
}  // namespace furrow
