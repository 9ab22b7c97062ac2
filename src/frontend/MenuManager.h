#pragma once

#include <string>

#include "core/GameData.h"
#include "core/Singleton.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Events.h"

namespace furrow {

class Animator;
class Text;

// The main menu scene's controller and the menu's shared context: the setup asset that
// collects the player's choices, the transition overlay's animator and its two states, and the
// cover shown while an interstitial is prepared. It opens the menu with its music, banners,
// coin total and analytics event.
class MenuManager : public Singleton<MenuManager> {
public:
    Ref<Text> coinsText;
    Ref<Object> garage;  // the garage with its vehicles; switched on at creation
    Asset<SetupSO> setupScriptable;
    Ref<Object> adsLoadingScreen;      // covers the menu while an interstitial is prepared
    Ref<Animator> transitionAnimator;  // the screen-transition overlay; empty: no animation
    std::string openAnimation;         // the state that uncovers the menu
    std::string closeAnimation;        // the state that covers it
    bool addCoins = false;             // development: replace the coin total at creation
    int addCoinsAmount = 9999;
    bool clearData = false;  // development: erase every stored preference at creation

    // Shows the stored coin total.
    void UpdateTotalCoins();
    // Plays the button sound and opens an http(s) address in the system's browser.
    void OpenURL(std::string _url);
    void FallSound();

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Subscription onCoinsCharged_;
};

void RegisterMenuManagerTypes();

}  // namespace furrow
