#pragma once

#include "core/GameData.h"
#include "platform/engine/Assets.h"
#include "platform/engine/World.h"

namespace furrow {

class Text;
class UiImage;

// The garage's specs display: four bars and four numbers for the shown vehicle's
// speed, acceleration, braking and handling (0..100 each), set at once or animated, and the
// price label that the garage writes.
class CarSpecsUI : public Component {
public:
    bool useSpecsFiller = false;  // set the bars at once
    bool useFillerLerp = false;   // animate the bars
    Ref<UiImage> speedFillerImage;
    Ref<UiImage> accelerationFillerImage;
    Ref<UiImage> brakingFillerImage;
    Ref<UiImage> handlingFillerImage;
    bool useSpecsText = false;  // set the numbers at once
    bool useTextLerp = false;   // count the numbers up
    Ref<Text> speedText;
    Ref<Text> accelerationText;
    Ref<Text> brakingText;
    Ref<Text> handlingText;
    bool useDollarSignInPrice = false;  // prices read "$5000"
    Ref<Text> priceText;
    float lerpDuration = 3.0f;  // seconds of both animations, scaled time

    // Shows the vehicle's values; animations started before keep running beside the new ones.
    void UpdateVehicleSpecs(const Asset<VehicleSpecsSO>& specs);
    int GetPrice(const VehicleSpecsSO& specs) const { return specs.vehiclePrice; }
    Text* PriceText() const;
    bool UseDollarSignInPrice() const { return useDollarSignInPrice; }

private:
    Sequence VehicleStatsFillerLerp(Asset<VehicleSpecsSO> specs);
    Sequence VehicleStatsTextLerp(Asset<VehicleSpecsSO> specs);
};

void RegisterCarSpecsUITypes();

}  // namespace furrow
