#pragma once

#include <cstdint>
#include <string>

#include "frontend/MenuScreens.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class Animator;
class Button;
class MenuManager;

// The navigation buttons of the main menu; each does what its row of the table in
// MenuButtonController.cpp says.
enum class ButtonType : std::int32_t {
    Play_Game = 0,
    Settings = 1,
    Settings_Close = 2,
    Quit_Game = 3,
    Quit_Game_No = 4,
    Quit_Game_Yes = 5,
    Back_From_Vehicle = 6,
    Vehicle_Select = 7,
    Vehicle_Customization = 8,
    Back_From_Customization = 9,
    Mode_Select = 10,
    Back_From_Mode = 11,
    Level_Select = 12,
    Back_From_level = 13,
    Vertical_Loading = 14,
};

// An animated menu button: a click plays the button sound and runs a transition to another
// screen behind the menu's overlay animation (at once without an animator), swapping banners,
// recording analytics or, for Level_Select, showing an interstitial first; Quit_Game_Yes quits.
class MenuButtonController : public Component {
public:
    FURROW_FIELDS(MenuButtonController);
    FURROW_FIELD(ButtonType, buttonType) = ButtonType::Play_Game;
    FURROW_FIELD(Ref<MenuManager>, menuManager);          // looked up when the component starts
    FURROW_FIELD(Ref<MenuScreenManager>, canvasManager);  // looked up when the component starts
    FURROW_FIELD(Ref<Button>, button);                    // the button on the same object
    FURROW_FIELD(Ref<Animator>, animator);     // the menu manager's transition animator, copied
    FURROW_FIELD(std::string, _currentState);  // the animator state this button requested last

    void OnButtonClicked();

protected:
    void OnFirstRun() override;

private:
    void Transition(std::string _anim_1, std::string _anim_2, ScreenType _screen,
                    bool _showAdsLoading, bool showAdaptive);
    void ChangeAnimationState(const std::string& state);
    void ChangePanel(ScreenType _screen, bool _showAdsLoading, bool showAdaptive);
    Sequence ChangeAnimation(std::string _anim_1, std::string _anim_2, ScreenType _screen,
                             bool _showAdsLoading);
    // The unanimated form ends by showing a banner again; the animated form covers the menu
    // again and leaves the banners hidden.
    Sequence ShowInterstitial(ScreenType _screen, bool showAdaptive);
    Sequence ShowInterstitial(std::string _anim_1, std::string _anim_2, ScreenType _screen);
    Sequence InterstitialSteps();
    // Waits, in scaled time, the length of the animator's current state on its first layer.
    Sequence WaitCurrentStateLength();
    bool Reachable() const;
    void SwitchTo(ScreenType screen);
    void ShowAdsLoading(bool shown);
};

void RegisterMenuButtonTypes();

}  // namespace furrow
