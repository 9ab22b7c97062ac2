/*
 * Carries out a click on a main menu button: the sound, the overlay transition, the screen switch,
 * then banner and analytics work. The button's type picks a row in one constant table, which
 * supplies the target screen and the extras. With a transition animator, a sequence covers the
 * menu, changes the canvas and uncovers it; without one, the canvas changes directly. If the row
 * asks for an interstitial and the network is reachable, a further sequence freezes time, shows
 * the ad and switches afterwards.
 */
#include "frontend/MenuButtonController.h"

#include <iterator>

#include "frontend/MenuManager.h"
#include "platform/animation/Animator.h"
#include "platform/device/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "settings_audio/SoundManager.h"

namespace furrow {
namespace {

// What a button does after its sound. The banner and analytics work runs right after the
// transition has started, while the overlay begins to cover.
enum class Banners : std::uint8_t { Keep, ToAdaptive, ToSmall };
enum class Event : std::uint8_t { None, Tractor, Mode };

struct ButtonRow {
    bool transition;
    ScreenType screen;
    bool interstitial;
    Banners banners;
    Event event;
};

// Indexed by the numeric value of ButtonType, so the rows must stay in that enum's order and a new
// value needs a row here. For example, Level_Select is 12, and row 12 leads to Loading with an
// interstitial. The Quit_Game_Yes row only holds its place: the click handler quits before it
// reads the table.
constexpr ButtonRow kButtonRows[] = {
    {true, ScreenType::VehicleSelection, false, Banners::Keep, Event::None},  // Play_Game
    {true, ScreenType::Settings, false, Banners::ToAdaptive, Event::None},    // Settings
    {true, ScreenType::MainMenu, false, Banners::ToSmall, Event::None},       // Settings_Close
    {true, ScreenType::QuitGame, false, Banners::ToAdaptive, Event::None},    // Quit_Game
    {true, ScreenType::MainMenu, false, Banners::ToSmall, Event::None},       // Quit_Game_No
    {false, ScreenType::MainMenu, false, Banners::Keep, Event::None},         // Quit_Game_Yes
    {true, ScreenType::MainMenu, false, Banners::Keep, Event::None},          // Back_From_Vehicle
    {true, ScreenType::ModeSelection, false, Banners::Keep, Event::Tractor},  // Vehicle_Select
    {true, ScreenType::VehicleCustomization, false, Banners::Keep,
     Event::None},  // Vehicle_Customization
    {true, ScreenType::VehicleSelection, false, Banners::Keep,
     Event::None},  // Back_From_Customization
    {true, ScreenType::LevelSelection, false, Banners::Keep, Event::Mode},    // Mode_Select
    {true, ScreenType::VehicleSelection, false, Banners::Keep, Event::None},  // Back_From_Mode
    {true, ScreenType::Loading, true, Banners::Keep, Event::None},            // Level_Select
    {true, ScreenType::ModeSelection, false, Banners::Keep, Event::None},     // Back_From_level
    {true, ScreenType::VerticalLoading, false, Banners::Keep, Event::None},   // Vertical_Loading
};

}  // namespace

void MenuButtonController::OnFirstRun() {
    button = GetObject().GetComponent<Button>();
    if (Button* b = button.Get()) {
        // The listener holds a Ref and tests it on each click, so a click that arrives after the
        // component is gone does nothing.
        Ref<MenuButtonController> self(this);
        b->onClick.AddListener([self] {
            if (self) self->OnButtonClicked();
        });
    } else {
        Log::Warning("MenuButtonController: \"" + GetObject().Path() + "\" has no Button");
    }
    canvasManager = MenuScreenManager::GetInstance(GetWorld());
    menuManager = MenuManager::GetInstance(GetWorld());
    if (MenuManager* m = menuManager.Get()) animator = m->transitionAnimator;
}

// A world without a Network system counts as offline, which skips both the interstitial and the
// analytics event.
bool MenuButtonController::Reachable() const {
    const Network* network = GetWorld().GetSystem<Network>();
    return network && network->IsReachable();
}

void MenuButtonController::OnButtonClicked() {
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayOnButtonSound();
    const auto index = static_cast<int>(buttonType);
    // A type without a row ends the click here, after the sound has played.
    if (index < 0 || index >= static_cast<int>(std::size(kButtonRows))) return;
    if (buttonType == ButtonType::Quit_Game_Yes) {
        GetWorld().Quit();
        return;
    }
    const ButtonRow& row = kButtonRows[index];
    MenuManager* manager = menuManager.Get();
    // The state names are copied because an animated sequence goes on after this handler has
    // returned, when references to its locals would dangle.
    const std::string close = manager ? manager->closeAnimation : std::string();
    const std::string open = manager ? manager->openAnimation : std::string();
    Transition(close, open, row.screen, row.interstitial, false);

    auto* ads = GetWorld().GetSystem<Advertising>();
    if (ads && row.banners == Banners::ToAdaptive) {
        ads->HideBanner(Banner::SmallTop);
        ads->ShowBanner(Banner::AdaptiveTop);
    } else if (ads && row.banners == Banners::ToSmall) {
        ads->HideBanner(Banner::AdaptiveTop);
        ads->ShowBanner(Banner::SmallTop);
    }
    if (row.event != Event::None && Reachable()) {
        // Read at the click: the garage and the mode buttons have just written them.
        const SetupSO* setup = manager ? manager->setupScriptable.Get() : nullptr;
        auto* analytics = GetWorld().GetSystem<Analytics>();
        // With sVehicleIndex 2, a Vehicle_Select click logs "Tractor_Selected: 2". Without a setup
        // asset nothing is logged.
        if (setup && analytics)
            analytics->LogEvent(row.event == Event::Tractor
                                    ? "Tractor_Selected: " + std::to_string(setup->sVehicleIndex)
                                    : "Mode_Selected: " + std::to_string(setup->sModeIndex));
    }
}

// Chooses between the animated and the direct route to a screen. showAdaptive matters only to the
// direct one, whose interstitial ends by showing a banner.
void MenuButtonController::Transition(std::string _anim_1, std::string _anim_2, ScreenType _screen,
                                      bool _showAdsLoading, bool showAdaptive) {
    MenuManager* manager = menuManager.Get();
    if (manager && manager->transitionAnimator)
        StartSequence(
            ChangeAnimation(std::move(_anim_1), std::move(_anim_2), _screen, _showAdsLoading));
    else
        ChangePanel(_screen, _showAdsLoading, showAdaptive);
}

void MenuButtonController::ChangeAnimationState(const std::string& state) {
    // Asking again for the state requested last does nothing. Each animated run ends by requesting
    // the open state, so the close state asked for at the next click differs from it and plays.
    if (state == _currentState) return;
    if (Animator* a = animator.Get()) a->Play(state);
    _currentState = state;
}

void MenuButtonController::SwitchTo(ScreenType screen) {
    if (MenuScreenManager* m = canvasManager.Get()) m->SwitchCanvas(screen);
}

void MenuButtonController::ShowAdsLoading(bool shown) {
    MenuManager* manager = menuManager.Get();
    if (Object* cover = manager ? manager->adsLoadingScreen.Get() : nullptr)
        cover->SetActive(shown);
}

void MenuButtonController::ChangePanel(ScreenType _screen, bool _showAdsLoading,
                                       bool showAdaptive) {
    // The cover goes up before the sequence starts, and the sequence takes it down again. Offline,
    // the screen changes at once.
    if (_showAdsLoading && Reachable()) {
        ShowAdsLoading(true);
        StartSequence(ShowInterstitial(_screen, showAdaptive));
    } else {
        SwitchTo(_screen);
    }
}

Sequence MenuButtonController::WaitCurrentStateLength() {
    const Animator* a = animator.Get();
    // Without an animator the wait is zero seconds. Callers need time to be running, since a time
    // scale of 0 would hold this wait up.
    co_await Wait(a ? a->CurrentStateLength(0) : 0.0f);
}

// Plays the close state and waits its length, so that the canvas changes behind the overlay, then
// plays the open state. With an interstitial, the switch is left to the sequence started here, and
// the open state is requested without waiting for it. That makes the open state the last one
// requested, so ShowInterstitial can play the close state a second time.
Sequence MenuButtonController::ChangeAnimation(std::string _anim_1, std::string _anim_2,
                                               ScreenType _screen, bool _showAdsLoading) {
    ChangeAnimationState(_anim_1);
    co_await WaitCurrentStateLength();
    if (_showAdsLoading && Reachable()) {
        ShowAdsLoading(true);
        StartSequence(ShowInterstitial(_anim_1, _anim_2, _screen));
    } else {
        SwitchTo(_screen);
    }
    ChangeAnimationState(_anim_2);
}

// Both forms begin alike: time frozen and the banners down, 1 s, the interstitial, 0.5 s (real
// time: scaled time stands still), then time runs again.
Sequence MenuButtonController::InterstitialSteps() {
    GetTime().SetTimeScale(0.0f);
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->HideAllBanners();
    co_await WaitRealtime(1.0);
    // The service is looked up again after the wait, so no pointer to it is held across the
    // suspension.
    if (auto* ads = GetWorld().GetSystem<Advertising>()) ads->ShowInterstitial();
    co_await WaitRealtime(0.5);
    GetTime().SetTimeScale(1.0f);
}

Sequence MenuButtonController::ShowInterstitial(ScreenType _screen, bool showAdaptive) {
    co_await InterstitialSteps();
    ShowAdsLoading(false);
    SwitchTo(_screen);
    if (auto* ads = GetWorld().GetSystem<Advertising>())
        ads->ShowBanner(showAdaptive ? Banner::AdaptiveTop : Banner::SmallTop);
}

Sequence MenuButtonController::ShowInterstitial(std::string _anim_1, std::string _anim_2,
                                                ScreenType _screen) {
    // This must finish before the close state is timed: its last step sets the time scale back to
    // 1, and the length wait below runs in scaled time.
    co_await InterstitialSteps();
    ChangeAnimationState(_anim_1);
    co_await WaitCurrentStateLength();
    ShowAdsLoading(false);
    SwitchTo(_screen);
    ChangeAnimationState(_anim_2);
}

void RegisterMenuButtonTypes() {
    // Gives the values their text names for reflection. A new ButtonType needs an entry here as
    // well as a row in kButtonRows.
    RegisterEnum<ButtonType>({{"Play_Game", ButtonType::Play_Game},
                              {"Settings", ButtonType::Settings},
                              {"Settings_Close", ButtonType::Settings_Close},
                              {"Quit_Game", ButtonType::Quit_Game},
                              {"Quit_Game_No", ButtonType::Quit_Game_No},
                              {"Quit_Game_Yes", ButtonType::Quit_Game_Yes},
                              {"Back_From_Vehicle", ButtonType::Back_From_Vehicle},
                              {"Vehicle_Select", ButtonType::Vehicle_Select},
                              {"Vehicle_Customization", ButtonType::Vehicle_Customization},
                              {"Back_From_Customization", ButtonType::Back_From_Customization},
                              {"Mode_Select", ButtonType::Mode_Select},
                              {"Back_From_Mode", ButtonType::Back_From_Mode},
                              {"Level_Select", ButtonType::Level_Select},
                              {"Back_From_level", ButtonType::Back_From_level},
                              {"Vertical_Loading", ButtonType::Vertical_Loading}});
    using B = MenuButtonController;
    RegisterType<B>("MenuButtonController").Op("OnButtonClicked", &B::OnButtonClicked);
}

}  // namespace furrow
