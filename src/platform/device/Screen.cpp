/*
 * Keeps the window's size and the screen settings the game asks for, and passes accepted settings
 * on to the backend. Requests are stored before they are applied, so those made without a backend
 * reach it when SetBackend installs one. Unusable sizes and requests leave the earlier values in
 * place.
 */
#include "platform/device/Screen.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
bool IsPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

constexpr float kMillimetresPerInch = 25.4f;

}  // namespace

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        // A minimised window reports 0; keep the last real size so nothing divides by zero.
        return;
    }
    width_ = width;
    height_ = height;
}

ScreenOrientation Screen::Orientation() const {
    // A square window counts as landscape. A display report of the other kind is overruled: a
    // 1280x720 window whose display says Portrait gives LandscapeLeft.
    if (width_ >= height_)
        return IsLandscape(display_) ? display_ : ScreenOrientation::LandscapeLeft;
    return IsPortrait(display_) ? display_ : ScreenOrientation::Portrait;
}

void Screen::SetOrientation(ScreenOrientation requested) {
    if (requested == ScreenOrientation::Unknown) {
        Log::Warning("Screen: cannot ask for an unknown orientation; keeping the current request");
        return;
    }
    requested_ = requested;
    if (backend_) backend_->ApplyOrientation(requested_);
}

void Screen::SetSleepTimeout(int timeout) {
    // Zero and above pass as seconds; of the negative numbers only the two named values do.
    if (timeout < 0 && timeout != SleepTimeout::NeverSleep &&
        timeout != SleepTimeout::SystemSetting) {
        Log::Warning("Screen: sleep time-out " + std::to_string(timeout) +
                     " is neither seconds nor a SleepTimeout value; keeping " +
                     std::to_string(sleepTimeout_));
        return;
    }
    sleepTimeout_ = timeout;
    if (backend_) backend_->ApplySleepTimeout(sleepTimeout_);
}

void Screen::SetBackend(std::unique_ptr<ScreenBackend> backend) {
    backend_ = std::move(backend);
    if (!backend_) return;
    backend_->ApplyOrientation(requested_);
    backend_->ApplySleepTimeout(sleepTimeout_);
}

float Screen::TouchTargetSize(float referencePixels, float minimumMillimetres) const {
    const float scaled = referencePixels * ReferenceScale();
    if (dpi_ <= 0.0f) return scaled;
    // In a 720-high window 90 reference pixels scale to 60, but at 320 dpi 7 mm take about 88
    // pixels, so 88 wins.
    return std::max(scaled, minimumMillimetres / kMillimetresPerInch * dpi_);
}

}  // namespace furrow
