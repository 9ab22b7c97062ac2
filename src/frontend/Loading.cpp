#include "frontend/Loading.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace furrow {

// ---------------------------------------------------------------- the static counter

void StaticLoadingCounter::Advance(float dt) {
    // Maps 0 to the start progress and 1 to the end progress: between 0.2 and 1.0, a t of 0.5
    // gives 0.6.
    const auto lerp = [&](float t) {
        return counterStartProgress + (counterEndProgress - counterStartProgress) * t;
    };
    if (progression == StaticLoadingProgression::Speed) {
        // Here simpleLoadingDuration is a rate, so a larger value finishes sooner. From a speed of
        // 0.8, successive calls within the first tenth use 0.8, 0.4, 0.2 and 0.1, where the
        // halving stops.
        counterTime += dt * simpleLoadingDuration;
        counterProgress = lerp(std::clamp(counterTime, 0.0f, 1.0f));
        // Slower by halves in the first and the last tenth, the normal speed between.
        if ((counterTime <= 0.1f || counterTime > 0.9f) && simpleLoadingDuration > 0.1f)
            simpleLoadingDuration *= 0.5f;
        else if (counterTime > 0.1f && counterTime <= 0.9f)
            simpleLoadingDuration = loadingSpeed;
    } else {
        // A duration of 0 or less is over at once.
        counterTime = simpleLoadingDuration > 0.0f ? counterTime + dt / simpleLoadingDuration
                                                   : counterEndProgress + 1.0f;
        const float t = std::clamp(counterTime, 0.0f, 1.0f);
        // Eases in and out: a t of 0.25 gives about 0.16, 0.5 gives 0.5 and 0.75 gives about 0.84.
        counterProgress = lerp(t * t * (3.0f - 2.0f * t));
    }
}

std::string StaticLoadingCounter::PercentText(const std::string& postfix) const {
    // Rounds to a whole percent, so 0.426 reads 43. A progress that is not finite prints 0,
    // because converting it to an integer would be undefined.
    const float percent = std::nearbyint(counterProgress * 100.0f);
    return std::to_string(std::isfinite(percent) ? static_cast<long long>(percent) : 0LL) + postfix;
}

// ---------------------------------------------------------------- the loading screen

StaticLoadingCounter Loading::Counter() {
    // Values are matched by position, and several are floats, so two swapped entries would still
    // compile.
    return {staticLoadingProgression, simpleLoadingDuration, loadingSpeed,      counterTime,
            counterProgress,          counterStartProgress,  counterEndProgress};
}

void Loading::TipsSetup() {
    if (tipsText) ShowRepeatingText(tips, tipsText.Get());
}

void Loading::OnFirstRun() {
    GetTime().SetTimeScale(1.0f);
    loadingSpeed = simpleLoadingDuration;
    InvokeRepeating("ShowLoadingText", 1.0f, 1.0f);
    if (loadingType == SceneLoadingType::Static)
        StartSequence(StaticSceneLoader());
    else if (loadingType == SceneLoadingType::Dynamic)
        StartSequence(DynamicAsyncSceneLoader());
    else
        Log::Warning("Loading: \"" + GetObject().Path() + "\" has no loading type " +
                     std::to_string(static_cast<int>(loadingType)));
}

void Loading::ShowLoadingText() {
    if (!loadingText) {
        CancelInvoke("ShowLoadingText");
        return;
    }
    ShowRepeatingText(loadingString, loadingText.Get());
}

// A screen with a tips text keeps one stored counter for its tip and its status lines alike,
// so the next loading screen's tip goes on from wherever this one stopped.
void Loading::ShowRepeatingText(const std::vector<std::string>& strings, Text* target) {
    const bool stored = static_cast<bool>(tipsText);
    Preferences& prefs = GetWorld().Prefs();
    // The field's own value is the fallback while nothing is stored.
    if (stored) switchIndex = prefs.GetInt(prefsName, switchIndex);
    const int count = static_cast<int>(strings.size());
    // With three lines the counter goes 0, 1, 2, 0. A stored 7 leaves the text as it was for this
    // call and returns to 0 for the next; an empty list does the same.
    const bool valid = switchIndex >= 0 && switchIndex < count;
    if (valid && target) {
        const std::string& s = strings[static_cast<std::size_t>(switchIndex)];
        target->text = target == tipsText.Get() ? tipPrefix + s : s;
    }
    // A counter outside the list (another screen left it there) starts over.
    switchIndex = !valid || switchIndex >= count - 1 ? 0 : switchIndex + 1;
    if (stored) prefs.SetInt(prefsName, switchIndex);
}

Sequence Loading::StaticSceneLoader() {
    // The loop tests the screen's own counterTime while this object advances it, so the counter
    // must work on the fields themselves, not on copies.
    StaticLoadingCounter counter = Counter();
    while (counterTime <= counterEndProgress) {
        counter.Advance(GetTime().DeltaTime());
        if (Text* t = progressText.Get()) t->text = counter.PercentText(loadingPercentPostfix);
        // The bar follows the counter, the text its eased progress.
        if (Slider* s = slider.Get()) s->SetValue(counterTime);
        if (UiImage* image = fillerImage.Get()) image->SetFillAmount(counterTime);
        // Tested after the display is written, so the last values are in place before the load is
        // requested.
        if (counterTime >= counterEndProgress) {
            GetWorld().LoadScene(sceneIndex);
            co_return;  // the load replaces this scene at the end of the frame
        }
        co_await NextFrame();
    }
}

Sequence Loading::DynamicAsyncSceneLoader() {
    asyncOperation = GetWorld().LoadSceneAsync(sceneIndex);
    // Held back before the first wait, so the new scene cannot take over until the loop below
    // allows it.
    asyncOperation->SetAllowSceneActivation(false);
    // This shared pointer keeps the operation alive for the loop even if the member is reassigned
    // during a wait.
    std::shared_ptr<AsyncSceneLoad> op = asyncOperation;
    while (!op->IsDone()) {
        const float raw = op->Progress();
        // Loading proper ends at 0.9, so that range is stretched to the full scale: a raw 0.45
        // shows 50 percent and 0.9 shows 100.
        const float p = std::clamp(raw / 0.9f, 0.0f, 1.0f);
        if (Text* t = progressText.Get()) {
            const float percent = std::nearbyint(p * 100.0f);
            t->text = std::to_string(static_cast<long long>(percent)) + loadingPercentPostfix;
        }
        // The bars grow by the raw progress every frame and stop at their ends.
        if (Slider* s = slider.Get()) s->SetValue(s->Value() + raw);
        if (UiImage* image = fillerImage.Get()) image->SetFillAmount(image->FillAmount() + raw);
        // Activation is only permitted here; the loop goes on until the operation says it is done.
        if (raw >= 0.9f) op->SetAllowSceneActivation(true);
        co_await NextFrame();
    }
}

void RegisterLoadingTypes() {
    RegisterEnum<SceneLoadingType>(
        {{"Static", SceneLoadingType::Static}, {"Dynamic", SceneLoadingType::Dynamic}});
    RegisterEnum<StaticLoadingProgression>({{"Speed", StaticLoadingProgression::Speed},
                                            {"Duration", StaticLoadingProgression::Duration}});
    using L = Loading;
    RegisterType<L>("Loading")
        .Op("ShowLoadingText", &L::ShowLoadingText)
        .Op("TipsSetup", &L::TipsSetup);
}

}  // namespace furrow
