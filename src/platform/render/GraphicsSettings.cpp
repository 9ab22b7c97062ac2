// Graphics: quality levels, anti-aliasing and the render scale.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"

namespace furrow {
namespace {

// Rows are indexed by quality level and filled by position, so their values must follow the field
// order of QualitySettings. Fewer rows than kQualityLevelCount would still compile and leave
// default-filled levels at the end.
const std::array<QualitySettings, Graphics::kQualityLevelCount> kLevels = {{
    {"Low", false, 0, 0.0f, 0, 0.75f, 1, false, false},
    {"Medium", true, 1024, 60.0f, 0, 1.0f, 2, true, true},
    {"High", true, 2048, 80.0f, 4, 1.0f, 3, true, true},
}};

}  // namespace

// Clamps instead of refusing: -1 gives Low and 7 gives High.
const QualitySettings& Graphics::QualityLevelSettings(int level) {
    return kLevels[static_cast<std::size_t>(std::clamp(level, 0, kQualityLevelCount - 1))];
}

void Graphics::SetQualityLevel(int level) {
    if (level < 0 || level >= kQualityLevelCount) {
        Log::Warning("Graphics: quality level " + std::to_string(level) + " is outside 0.." +
                     std::to_string(kQualityLevelCount - 1) + "; keeping level " +
                     std::to_string(quality_));
        return;
    }
    // A real change of level discards the count stored by SetAntiAliasing, so set the level first;
    // repeating the current level keeps it.
    if (level != quality_) {
        qualityDirty_ = true;
        antiAliasing_ = -1;
    }
    quality_ = level;
}

void Graphics::SetAntiAliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
        Log::Warning("Graphics: anti-aliasing of " + std::to_string(samples) +
                     " samples is not 0, 2, 4 or 8; keeping " + std::to_string(AntiAliasing()));
        return;
    }
    if (samples != AntiAliasing()) qualityDirty_ = true;
    antiAliasing_ = samples;
}

// A negative budget becomes 0, which RenderScale takes as no limit.
void Graphics::SetPixelBudget(long long pixels) {
    pixelBudget_ = std::max(0LL, pixels);
    qualityDirty_ = true;
}

float Graphics::RenderScale() const {
    const float own = Quality().renderScale;
    const glm::ivec2 size = device_->DrawableSize();
    const double pixels = static_cast<double>(size.x) * size.y;
    // Also keeps a drawable of zero size out of the division below.
    if (pixelBudget_ <= 0 || pixels <= 0.0) return own;
    // The scale applies to both axes, hence the root: a budget of 1,000,000 for 4,000,000 pixels
    // gives 0.5.
    const float fit = static_cast<float>(std::sqrt(static_cast<double>(pixelBudget_) / pixels));
    return std::clamp(std::min(own, fit), 0.25f, 1.0f);
}

}  // namespace furrow
