#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Slider;
class Text;
class UiImage;

enum class SceneLoadingType : std::int32_t {
    Static = 0,   // a counter runs to its end, then an ordinary load
    Dynamic = 1,  // an asynchronous load, shown by the engine's progress
};

enum class StaticLoadingProgression : std::int32_t {
    Speed = 0,     // the counter moves at a speed that slows in its first and last tenth
    Duration = 1,  // the counter eases over a fixed time
};

// The static way's counter, shared by the loading screen and the demo loader: it advances
// counterTime each frame and eases counterProgress along with it.
struct StaticLoadingCounter {
    StaticLoadingProgression& progression;
    float& simpleLoadingDuration;  // Speed: units per second now; Duration: seconds
    float& loadingSpeed;           // the normal speed
    float& counterTime;
    float& counterProgress;
    float& counterStartProgress;
    float& counterEndProgress;

    // One frame of dt seconds.
    void Advance(float dt);
    // The percentage text: counterProgress × 100 rounded to the nearest (halves to even).
    std::string PercentText(const std::string& postfix) const;
};

// A loading screen: when first active it loads one scene by build index and shows the progress
// as a percentage text, a slider and a filled image (any may be absent), a tip from a list that
// rotates from one loading screen to the next, and a status line that changes every second.
class Loading : public Component {
public:
    FURROW_FIELDS(Loading);
    FURROW_FIELD(SceneLoadingType, loadingType) = SceneLoadingType::Static;
    FURROW_FIELD(Ref<Slider>, slider);
    FURROW_FIELD(Ref<UiImage>, fillerImage);
    FURROW_FIELD(Ref<Text>, progressText);
    FURROW_FIELD(int, sceneIndex) = 0;  // build index of the scene to load
    FURROW_FIELD(std::string, loadingPercentPostfix) = "%";
    FURROW_FIELD(std::string, tipPrefix) = "Tip: ";
    FURROW_FIELD(Ref<Text>, tipsText);
    FURROW_FIELD(std::string, prefsName) = "TipShown";  // the rotation counter's preference key
    FURROW_FIELD(std::vector<std::string>, tips);
    FURROW_FIELD(int, switchIndex) = 0;    // index of the next text to show
    FURROW_FIELD(Ref<Text>, loadingText);  // the status line
    FURROW_FIELD(std::vector<std::string>, loadingString){"Fetching Files", "Fetching Environment",
                                                          "Fetching Models", "Fetching Level",
                                                          "Fetching Vehicles"};
    FURROW_FIELD(StaticLoadingProgression,
                 staticLoadingProgression) = StaticLoadingProgression::Speed;
    // Speed: units per second; Duration: seconds
    FURROW_FIELD(float, simpleLoadingDuration) = 5.0f;
    FURROW_FIELD(float, loadingSpeed) = 0.0f;     // the normal speed, copied at start
    FURROW_FIELD(float, counterTime) = 0.0f;      // drives the slider and the image, 0..1
    FURROW_FIELD(float, counterProgress) = 0.0f;  // shown as the percentage, 0..1
    FURROW_FIELD(float, counterStartProgress) = 0.0f;
    FURROW_FIELD(float, counterEndProgress) = 1.0f;

    // The next status line; called once a second by the repeating timed call.
    void ShowLoadingText();
    // The tip; called once at creation.
    void TipsSetup();

protected:
    void OnCreated() override { TipsSetup(); }
    void OnFirstRun() override;

private:
    void ShowRepeatingText(const std::vector<std::string>& strings, Text* target);
    StaticLoadingCounter Counter();
    Sequence StaticSceneLoader();
    Sequence DynamicAsyncSceneLoader();

    std::shared_ptr<AsyncSceneLoad> asyncOperation;
};

void RegisterLoadingTypes();

}  // namespace furrow
