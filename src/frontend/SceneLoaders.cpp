/*
 * Loads scenes on different triggers: a filled progress counter, a fixed wait after turning the
 * screen, an animation event, or simply starting. The two timed loaders set the time scale to 1
 * and run as sequences across frames; the other two request the load directly.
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
    // In Speed mode the counter treats simpleLoadingDuration as the current speed, so the normal
    // speed is saved before the first Advance.
    loadingSpeed = simpleLoadingDuration;
    StartSequence(StaticSceneLoader());
}

Sequence DemoLoading::StaticSceneLoader() {
    // The counter holds references, so Advance writes straight into this component's fields. The
    // order must match the struct's declaration: most members are floats, and two swapped ones
    // would still compile.
    StaticLoadingCounter counter{
        staticLoadingProgression, simpleLoadingDuration, loadingSpeed,      counterTime,
        counterProgress,          counterStartProgress,  counterEndProgress};
    while (counterTime <= counterEndProgress) {
        counter.Advance(GetTime().DeltaTime());
        if (Text* t = progressText.Get()) t->text = counter.PercentText(loadingPercentPostfix);
        // The bar and the image follow counterTime while the text shows the eased counterProgress,
        // so the two can differ on the way.
        if (Slider* s = slider.Get()) s->SetValue(counterTime);
        if (UiImage* image = fillerImage.Get()) image->SetFillAmount(counterTime);
        co_await NextFrame();
        // One frame after the counter is full, unlike the loading screen.
        if (loadNextScene && counterTime >= counterEndProgress) {
            // Returning right after the request keeps it from being repeated: a counterTime equal
            // to counterEndProgress would still pass the loop's test.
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
    // Without a Screen system the orientation stays as it is, but the wait and the load still
    // happen.
    if (Screen* screen = GetWorld().GetSystem<Screen>())
        screen->SetOrientation(vertical ? ScreenOrientation::Portrait
                                        : ScreenOrientation::LandscapeLeft);
    // Counts scaled time, so it would not end if the time scale were still 0.
    co_await Wait(loadingTime);
    GetWorld().LoadScene(sceneIndex);
}

void SceneLoader::OnLoad(AnimationEvent event) {
    // The comparison is strict: a weight of 0.5 loads nothing, 0.6 does. The unloading below does
    // not look at the weight.
    if (event.weight > 0.5f) GetWorld().LoadScene(sceneIndex);
    if (unloadAssets) GetWorld().GetAssets().UnloadUnused();
}

void SceneLoad::OnFirstRun() {
    GetWorld().LoadScene(1);
}

void RegisterSceneLoaderTypes() {
    using D = DemoLoading;
    RegisterType<D>("DemoLoading")
        .Field("loadNextScene", &D::loadNextScene)
        .Field("slider", &D::slider)
        .Field("fillerImage", &D::fillerImage)
        .Field("progressText", &D::progressText)
        .Field("loadingPercentPostfix", &D::loadingPercentPostfix)
        .Field("staticLoadingProgression", &D::staticLoadingProgression)
        .Field("simpleLoadingDuration", &D::simpleLoadingDuration)
        .Field("loadingSpeed", &D::loadingSpeed)
        .Field("counterTime", &D::counterTime)
        .Field("counterProgress", &D::counterProgress)
        .Field("counterStartProgress", &D::counterStartProgress)
        .Field("counterEndProgress", &D::counterEndProgress);
    using V = VerticalSceneLoader;
    RegisterType<V>("VerticalSceneLoader")
        .Field("vertical", &V::vertical)
        .Field("loadingTime", &V::loadingTime)
        .Field("sceneIndex", &V::sceneIndex);
    RegisterType<SceneLoader>("SceneLoader")
        .Field("sceneIndex", &SceneLoader::sceneIndex)
        .Field("unloadAssets", &SceneLoader::unloadAssets)
        .Op("OnLoad", &SceneLoader::OnLoad);
    RegisterType<SceneLoad>("SceneLoad");
}

}  // namespace furrow
