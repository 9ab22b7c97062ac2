/*
 * Brings the main menu up and keeps its shared data current. Creation prepares the stored
 * preferences, the settings, the coin text and the garage; the first run then uncovers the menu
 * and starts the music, the analytics event and the banner. While enabled, it rewrites the coin
 * total whenever a charge is announced. Other objects can reach the coin refresh, the link opener
 * and the fall sound as named operations.
 */
#include "frontend/MenuManager.h"

#include "core/GameEvents.h"
#include "core/PrefKeys.h"
#include "platform/animation/Animator.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Graphic.h"
#include "settings_audio/Settings.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

void MenuManager::OnCreated() {
    GetTime().SetTimeScale(1.0f);  // a level may have left the game standing still
    Preferences& prefs = GetWorld().Prefs();
    // Erasing comes before the coin override, so with both flags on the override survives. The
    // coin text is filled after both and shows the result.
    if (clearData) prefs.DeleteAll();
    if (addCoins) prefs.SetInt(PrefKeys::TotalCoins, addCoinsAmount);
    // The stored settings (or the first run's) hold from the menu's start, whether or not the
    // player opens the panel; a level reads what the panel stores.
    for (Settings* settings : GetWorld().FindAll<Settings>(true)) settings->ApplyStoredSettings();
    UpdateTotalCoins();
    if (Object* g = garage.Get())
        g->SetActive(true);
    else
        Log::Warning("MenuManager: garage is not set");
}

void MenuManager::OnFirstRun() {
    if (Animator* animator = transitionAnimator.Get()) {
        // The overlay's object is switched on before its state is played, so the scene may keep it
        // inactive.
        animator->GetObject().SetActive(true);
        animator->Play(openAnimation);
    }
    if (Object* cover = adsLoadingScreen.Get()) cover->SetActive(false);
    if (auto* garageSound = GetObject().GetComponent<GarageSoundManager>())
        garageSound->GarageAudioActive(false);
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayMenuBG();
    const Network* network = GetWorld().GetSystem<Network>();
    if (network && network->IsReachable())
        if (auto* analytics = GetWorld().GetSystem<Analytics>()) analytics->LogEvent("Main_Menu");
    if (auto* ads = GetWorld().GetSystem<Advertising>()) {
        // A level shows its own banner at the top left, so whatever is still up is cleared before
        // the menu's banner appears.
        ads->HideAllBanners();
        ads->ShowBanner(Banner::SmallTop);
    }
}

void MenuManager::OnEnabled() {
    onCoinsCharged_ = GameEvents::OnCoinsCharged.Listen([this] { UpdateTotalCoins(); });
}

void MenuManager::OnDisabled() {
    // The callback captures a bare this, so the subscription must not outlast the enabled period.
    onCoinsCharged_.Reset();
}

void MenuManager::UpdateTotalCoins() {
    // A store without a total shows 0.
    if (Text* t = coinsText.Get())
        t->text = std::to_string(GetWorld().Prefs().GetInt(PrefKeys::TotalCoins, 0));
}

void MenuManager::OpenURL(std::string _url) {
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayOnButtonSound();
    if (auto* device = GetWorld().GetSystem<DeviceInfo>())
        device->OpenUrl(_url);
    else
        Log::Warning("MenuManager: no device to open \"" + _url + "\" with");
}

void MenuManager::FallSound() {
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayFallSound();
}

void RegisterMenuManagerTypes() {
    using M = MenuManager;
    RegisterType<M>("MenuManager")
        .Op("UpdateTotalCoins", &M::UpdateTotalCoins)
        .Op("OpenURL", &M::OpenURL)
        .Op("FallSound", &M::FallSound);
}

}  // namespace furrow
