#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace furrow {

// The banner places the game uses.
enum class Banner { SmallTop, SmallTopLeft, AdaptiveTop };
const char* BannerName(Banner banner);

// The advertising service: banners at fixed places and full-screen interstitials. The game
// reaches it with world.GetSystem<Advertising>(). Nothing here ever blocks the game's flow: a
// shown interstitial always reports closed through its callback.
class Advertising : public WorldSystem {
public:
    virtual void ShowBanner(Banner banner) = 0;
    virtual void HideBanner(Banner banner) = 0;
    virtual void HideAllBanners() = 0;

    // Starts loading an interstitial; IsInterstitialReady tells when one can be shown.
    virtual void RequestInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    // Puts an interstitial on screen; onClosed runs (at the start of a later frame) once it
    // is gone, or right away if none could be shown.
    virtual void ShowInterstitial(std::function<void()> onClosed = {}) = 0;

    // What the player sees now, for the interface layer that draws it.
    virtual bool IsBannerShowing(Banner banner) const = 0;
    virtual bool IsInterstitialShowing() const = 0;
};

// Works offline: banners and interstitials are the house's own placeholders, shown at once.
// An interstitial stays on screen for interstitialSeconds of real time, then closes itself.
class HouseAdvertising : public Advertising {
public:
    // Seconds of real time a house interstitial stays up; 0 where nothing draws it (headless):
    // it then closes at the start of the next frame.
    explicit HouseAdvertising(float interstitialSeconds = 0.0f);

    void ShowBanner(Banner banner) override;
    void HideBanner(Banner banner) override;
    void HideAllBanners() override;
    void RequestInterstitial() override;
    bool IsInterstitialReady() const override { return ready_; }
    void ShowInterstitial(std::function<void()> onClosed = {}) override;
    bool IsBannerShowing(Banner banner) const override;
    bool IsInterstitialShowing() const override { return showing_; }

    int InterstitialsShown() const { return shown_; }

    void Input(World& world) override;

private:
    bool banners_[3] = {false, false, false};
    float interstitialSeconds_;
    bool ready_ = false;
    bool showing_ = false;
    float remaining_ = 0.0f;  // real seconds until the interstitial closes
    int shown_ = 0;
    std::vector<std::function<void()>> onClosed_;
};

// For tests: behaves as the house service and records every command in order, with its
// argument: "ShowBanner(SmallTop)", "HideAllBanners()", "ShowInterstitial()", ...
class RecordingAdvertising : public HouseAdvertising {
public:
    using HouseAdvertising::HouseAdvertising;

    void ShowBanner(Banner banner) override;
    void HideBanner(Banner banner) override;
    void HideAllBanners() override;
    void RequestInterstitial() override;
    void ShowInterstitial(std::function<void()> onClosed = {}) override;

    const std::vector<std::string>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

}  // namespace furrow
