#pragma once

#include <string>

#include "frontend/Loading.h"
#include "platform/engine/Messages.h"

namespace furrow {

// A progress bar that fills by the loading screen's static counter and then, if asked, loads
// the scene after the active one in the build order.
class DemoLoading : public Component {
public:
    bool loadNextScene = false;
    Ref<Slider> slider;
    Ref<UiImage> fillerImage;
    Ref<Text> progressText;
    std::string loadingPercentPostfix = "%";
    StaticLoadingProgression staticLoadingProgression = StaticLoadingProgression::Speed;
    float simpleLoadingDuration = 5.0f;  // Speed: units per second; Duration: seconds
    float loadingSpeed = 0.0f;           // copied at start
    float counterTime = 0.0f;
    float counterProgress = 0.0f;
    float counterStartProgress = 0.0f;
    float counterEndProgress = 1.0f;

protected:
    void OnFirstRun() override;

private:
    Sequence StaticSceneLoader();
};

// Turns the screen, waits and loads a scene.
class VerticalSceneLoader : public Component {
public:
    bool vertical = true;      // portrait; clear: landscape-left
    float loadingTime = 5.0f;  // seconds, scaled time
    int sceneIndex = 0;        // build index

protected:
    void OnFirstRun() override;

private:
    Sequence LoadAfterWait();
};

// Loads a scene from an animation event, when the event's animation plays at more than half
// weight.
class SceneLoader : public Component {
public:
    int sceneIndex = 0;         // build index
    bool unloadAssets = false;  // release the assets nothing uses any more after the event

    void OnLoad(AnimationEvent event);
};

// Loads the scene with build index 1 as soon as it starts: the boot scene's way to the menu.
class SceneLoad : public Component {
protected:
    void OnFirstRun() override;
};

void RegisterSceneLoaderTypes();

}  // namespace furrow
