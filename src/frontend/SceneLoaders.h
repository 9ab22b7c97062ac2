#pragma once

#include <string>

#include "frontend/Loading.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"

namespace furrow {

// A progress bar that fills by the loading screen's static counter and then, if asked, loads
// the scene after the active one in the build order.
class DemoLoading : public Component {
public:
    FURROW_FIELDS(DemoLoading);
    FURROW_FIELD(bool, loadNextScene) = false;
    FURROW_FIELD(Ref<Slider>, slider);
    FURROW_FIELD(Ref<UiImage>, fillerImage);
    FURROW_FIELD(Ref<Text>, progressText);
    FURROW_FIELD(std::string, loadingPercentPostfix) = "%";
    FURROW_FIELD(StaticLoadingProgression,
                 staticLoadingProgression) = StaticLoadingProgression::Speed;
    // Speed: units per second; Duration: seconds
    FURROW_FIELD(float, simpleLoadingDuration) = 5.0f;
    FURROW_FIELD(float, loadingSpeed) = 0.0f;  // copied at start
    FURROW_FIELD(float, counterTime) = 0.0f;
    FURROW_FIELD(float, counterProgress) = 0.0f;
    FURROW_FIELD(float, counterStartProgress) = 0.0f;
    FURROW_FIELD(float, counterEndProgress) = 1.0f;

protected:
    void OnFirstRun() override;

private:
    Sequence StaticSceneLoader();
};

// Turns the screen, waits and loads a scene.
class VerticalSceneLoader : public Component {
public:
    FURROW_FIELDS(VerticalSceneLoader);
    FURROW_FIELD(bool, vertical) = true;      // portrait; clear: landscape-left
    FURROW_FIELD(float, loadingTime) = 5.0f;  // seconds, scaled time
    FURROW_FIELD(int, sceneIndex) = 0;        // build index

protected:
    void OnFirstRun() override;

private:
    Sequence LoadAfterWait();
};

// Loads a scene from an animation event, when the event's animation plays at more than half
// weight.
class SceneLoader : public Component {
public:
    FURROW_FIELDS(SceneLoader);
    FURROW_FIELD(int, sceneIndex) = 0;  // build index
    // Release the assets nothing uses any more after the event
    FURROW_FIELD(bool, unloadAssets) = false;

    void OnLoad(AnimationEvent event);
};

// Loads the scene with build index 1 as soon as it starts: the boot scene's way to the menu.
class SceneLoad : public Component {
protected:
    void OnFirstRun() override;
};

void RegisterSceneLoaderTypes();

}  // namespace furrow
