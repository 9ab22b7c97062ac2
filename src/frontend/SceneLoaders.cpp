/*
 * Holds the small components that move the game from one scene to another. One fills a progress
 * bar and can load the next scene, one sets the screen orientation and waits, one reacts to an
 * animation event, and one loads as soon as it starts.
 */
#include "frontend/SceneLoaders.h"

#include "platform/device/Screen.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace furrow {

void DemoLoading::OnFirstRun() {
    GetTime().SetTimeScale(1.0f);
    loadingSpeed = simpleLoadingDuration;
    StartSequence(StaticSceneLoader());
}

Sequence DemoLoading::StaticSceneLoader() {
    StaticLoadingCounter counter{
        staticLoadingProgression, simpleLoadingDuration, loadingSpeed,      counterTime,
        counterProgress,          counterStartProgress,  counterEndProgress};
    // The loop relies on Advance moving counterTime, which also drives the slider and the filler
    // image. With an end of 1.0, the frame that reaches 1.0 draws the full bar, and the load
    // follows after one more frame.
    while (counterTime <= counterEndProgress) {
        counter.Advance(GetTime().DeltaTime());
        if (Text* t = progressText.Get()) t->text = counter.PercentText(loadingPercentPostfix);
        if (Slider* s = slider.Get()) s->SetValue(counterTime);
        if (UiImage* image = fillerImage.Get()) image->SetFillAmount(counterTime);
        co_await NextFrame();
        // One frame after the counter is full, unlike the loading screen.
        if (loadNextScene && counterTime >= counterEndProgress) {
            GetWorld().LoadScene(GetWorld().ActiveSceneBuildIndex() + 1);
            co_return;
        }
    }
}

void VerticalSceneLoader::OnFirstRun() {
    StartSequence(LoadAfterWait());
}

Sequence VerticalSceneLoader::LoadAfterWait() {
    GetTime().SetTimeScale(1.0f);
    if (Screen* screen = GetWorld().GetSystem<Screen>())
        screen->SetOrientation(vertical ? ScreenOrientation::Portrait
                                        : ScreenOrientation::LandscapeLeft);
    // This wait is in scaled time, so the scale is set to 1 first; a leftover scale of 0 would
    // hold it up.
    co_await Wait(loadingTime);
    GetWorld().LoadScene(sceneIndex);
}

void SceneLoader::OnLoad(AnimationEvent event) {
    // A weight of exactly 0.5 does not load. The unload below ignores the weight, so an event at
    // 0.3 can still release assets.
    if (event.weight > 0.5f) GetWorld().LoadScene(sceneIndex);
    if (unloadAssets) GetWorld().GetAssets().UnloadUnused();
}

void SceneLoad::OnFirstRun() {
    GetWorld().LoadScene(1);
}

void RegisterSceneLoaderTypes() {
    using D = DemoLoading;
    RegisterType<D>("DemoLoading");
    using V = VerticalSceneLoader;
    RegisterType<V>("VerticalSceneLoader");
    // Only this loader needs a named operation; the others act on their own first run.
    RegisterType<SceneLoader>("SceneLoader").Op("OnLoad", &SceneLoader::OnLoad);
    RegisterType<SceneLoad>("SceneLoad");
}

}  // namespace furrow
