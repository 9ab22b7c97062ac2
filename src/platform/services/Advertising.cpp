/*
 * Keeps the state of placeholder banners and interstitials, without any network. Banner commands
 * set flags that the interface layer reads back. ShowInterstitial starts a countdown and queues
 * the caller's callback; Input, run with the world's frames, counts down and then fires the queue.
 * The recording variant notes a command's text first and then hands it to the house behaviour.
 */
#include "platform/services/Advertising.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace furrow {

const char* BannerName(Banner banner) {
    switch (banner) {
        case Banner::SmallTop:
            return "SmallTop";
        case Banner::SmallTopLeft:
            return "SmallTopLeft";
        case Banner::AdaptiveTop:
            return "AdaptiveTop";
    }
    return "?";
}

namespace {
// The banner's slot, or -1 for a value outside the enum (a cast from data).
int SlotOf(Banner banner) {
    // The bound 3 must match both the Banner enum and the size of banners_; a new banner needs all
    // of them changed. Callers ignore -1, so a bad value changes nothing.
    const int i = static_cast<int>(banner);
    return i >= 0 && i < 3 ? i : -1;
}
}  // namespace

HouseAdvertising::HouseAdvertising(float interstitialSeconds)
    : interstitialSeconds_(std::max(0.0f, interstitialSeconds)) {}

void HouseAdvertising::ShowBanner(Banner banner) {
    if (int i = SlotOf(banner); i >= 0) banners_[i] = true;
}

void HouseAdvertising::HideBanner(Banner banner) {
    if (int i = SlotOf(banner); i >= 0) banners_[i] = false;
}

void HouseAdvertising::HideAllBanners() {
    std::fill(std::begin(banners_), std::end(banners_), false);
}

bool HouseAdvertising::IsBannerShowing(Banner banner) const {
    const int i = SlotOf(banner);
    return i >= 0 && banners_[i];
}

void HouseAdvertising::RequestInterstitial() {
    ready_ = true;  // the house placeholder needs no download
}

void HouseAdvertising::ShowInterstitial(std::function<void()> onClosed) {
    // Queued before the showing_ test, so a second call during an interstitial still gets its
    // callback, without restarting the timer or raising shown_. Empty functions are skipped
    // because calling one would throw.
    if (onClosed) onClosed_.push_back(std::move(onClosed));
    if (showing_) return;  // one on screen already: the caller's flow goes on when it closes
    showing_ = true;
    ready_ = false;
    remaining_ = interstitialSeconds_;
    ++shown_;
    Log::Debug("Ads: interstitial shown (house placeholder)");
}

void HouseAdvertising::Input(World& world) {
    if (!showing_) return;
    // Unscaled time lets the countdown run while the game is paused. With 1 second and frames of
    // 0.25, the fourth call reaches 0 and closes.
    remaining_ -= world.GetTime().UnscaledDeltaTime();
    if (remaining_ > 0.0f) return;
    showing_ = false;
    // Callbacks may show the next interstitial; they queue behind a fresh list.
    auto callbacks = std::move(onClosed_);
    // A moved-from vector has unspecified contents, so it is cleared before callbacks can add to
    // it.
    onClosed_.clear();
    for (auto& fn : callbacks) fn();
}

void RecordingAdvertising::ShowBanner(Banner banner) {
    calls_.push_back(std::string("ShowBanner(") + BannerName(banner) + ")");
    // The qualified name calls the base version; an unqualified call would recurse into this
    // override.
    HouseAdvertising::ShowBanner(banner);
}

void RecordingAdvertising::HideBanner(Banner banner) {
    calls_.push_back(std::string("HideBanner(") + BannerName(banner) + ")");
    HouseAdvertising::HideBanner(banner);
}

void RecordingAdvertising::HideAllBanners() {
    calls_.push_back("HideAllBanners()");
    HouseAdvertising::HideAllBanners();
}

void RecordingAdvertising::RequestInterstitial() {
    calls_.push_back("RequestInterstitial()");
    HouseAdvertising::RequestInterstitial();
}

void RecordingAdvertising::ShowInterstitial(std::function<void()> onClosed) {
    calls_.push_back("ShowInterstitial()");
    HouseAdvertising::ShowInterstitial(std::move(onClosed));
}

}  // namespace furrow
