/*
 * Shows a vehicle's four ratings as bars and numbers, either at once or animated.
 * UpdateVehicleSpecs writes the immediate values first, then starts the animations as sequences
 * that advance one step per frame. The four flags are independent, so an animation can run on top
 * of values already written. Each animation finishes by writing the exact figures.
 */
#include "garage/CarSpecsUI.h"

#include <array>
#include <cmath>

#include "core/TextFormat.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"

namespace furrow {
namespace {

// The order speed, acceleration, braking, handling must match the arrays of bars and texts below,
// which are paired with it by index.
std::array<float, 4> Values(const VehicleSpecsSO& s) {
    return {s.vehicleSpeed, s.vehicleAcceleration, s.vehicleBraking, s.vehicleHandling};
}

// The whole part of a share of a value, as the counters show it.
std::string FloorText(double value) {
    // Converting a double outside the range of long long is undefined, so values that are not
    // finite or are too large become "0" before the cast.
    const double f = std::floor(value);
    return std::isfinite(f) && std::abs(f) < 9.0e18 ? std::to_string(static_cast<long long>(f))
                                                    : "0";
}

}  // namespace

Text* CarSpecsUI::PriceText() const {
    return priceText.Get();
}

void CarSpecsUI::UpdateVehicleSpecs(const Asset<VehicleSpecsSO>& specs) {
    if (!specs) return;
    // Ratings are on a scale of 100 while a bar's fill is a fraction, so 75 fills 0.75.
    const std::array<float, 4> v = Values(*specs);
    const std::array<UiImage*, 4> bars = {speedFillerImage.Get(), accelerationFillerImage.Get(),
                                          brakingFillerImage.Get(), handlingFillerImage.Get()};
    const std::array<Text*, 4> texts = {speedText.Get(), accelerationText.Get(), brakingText.Get(),
                                        handlingText.Get()};
    if (useSpecsFiller)
        for (std::size_t i = 0; i < 4; ++i)
            if (bars[i]) bars[i]->SetFillAmount(v[i] / 100.0f);
    if (useSpecsText)
        for (std::size_t i = 0; i < 4; ++i)
            if (texts[i]) texts[i]->text = FloatText(v[i]);
    // Both sequences take the asset by value, because they outlive this call and a reference
    // parameter could dangle after the first wait. If the bars were already filled above, the
    // filler animation has nothing left to move, whereas the text one still counts up from 0.
    if (useFillerLerp) StartSequence(VehicleStatsFillerLerp(specs));
    if (useTextLerp) StartSequence(VehicleStatsTextLerp(specs));
}

// Each step starts from where the bar is, so a bar waits at first and then closes a growing
// share of what is left; a second animation goes on from wherever the first left the bars.
Sequence CarSpecsUI::VehicleStatsFillerLerp(Asset<VehicleSpecsSO> specs) {
    const std::array<float, 4> v = Values(*specs);
    // Holds pointers to the references rather than to the images, so each bar is resolved again
    // after every wait and one that has gone is skipped.
    const std::array<Ref<UiImage>*, 4> bars = {&speedFillerImage, &accelerationFillerImage,
                                               &brakingFillerImage, &handlingFillerImage};
    for (float elapsed = 0.0f; elapsed < lerpDuration;) {
        for (std::size_t i = 0; i < 4; ++i)
            if (UiImage* bar = bars[i]->Get()) {
                const float current = bar->FillAmount() * 100.0f;
                // Going from 20 to 80 with a duration of 1, a step at 0.5 gives 50, and the next
                // at 0.6 gives 50 + 30 * 0.6 = 68.
                bar->SetFillAmount((current + (v[i] - current) * elapsed / lerpDuration) / 100.0f);
            }
        elapsed += GetTime().DeltaTime();
        co_await NextFrame();
    }
    // The last step in the loop has elapsed below lerpDuration and may fall short of the target.
    // This also covers a duration of 0, where the loop never runs.
    for (std::size_t i = 0; i < 4; ++i)
        if (UiImage* bar = bars[i]->Get()) bar->SetFillAmount(v[i] / 100.0f);
}

Sequence CarSpecsUI::VehicleStatsTextLerp(Asset<VehicleSpecsSO> specs) {
    const std::array<float, 4> v = Values(*specs);
    const std::array<Ref<Text>*, 4> texts = {&speedText, &accelerationText, &brakingText,
                                             &handlingText};
    // Unlike the bars, the numbers are computed from 0 at every step: a rating of 75 at a quarter
    // of the duration is 18.75 and shows 18.
    for (float elapsed = 0.0f; elapsed < lerpDuration;) {
        for (std::size_t i = 0; i < 4; ++i)
            if (Text* t = texts[i]->Get())
                t->text = FloorText(static_cast<double>(v[i]) * elapsed / lerpDuration);
        elapsed += GetTime().DeltaTime();
        co_await NextFrame();
    }
    // Replaces the whole-number counter with the same formatting the immediate path uses.
    for (std::size_t i = 0; i < 4; ++i)
        if (Text* t = texts[i]->Get()) t->text = FloatText(v[i]);
}

void RegisterCarSpecsUITypes() {
    using C = CarSpecsUI;
    RegisterType<C>("CarSpecsUI");
}

}  // namespace furrow
