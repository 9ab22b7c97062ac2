#pragma once

#include "core/GameData.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Text;
class UiImage;

// The garage's specs display: four bars and four numbers for the shown vehicle's
// speed, acceleration, braking and handling (0..100 each), set at once or animated, and the
// price label that the garage writes.
class CarSpecsUI : public Component {
public:
    FURROW_FIELDS(CarSpecsUI);
    FURROW_FIELD(bool, useSpecsFiller) = false;  // set the bars at once
    FURROW_FIELD(bool, useFillerLerp) = false;   // animate the bars
    FURROW_FIELD(Ref<UiImage>, speedFillerImage);
    FURROW_FIELD(Ref<UiImage>, accelerationFillerImage);
    FURROW_FIELD(Ref<UiImage>, brakingFillerImage);
    FURROW_FIELD(Ref<UiImage>, handlingFillerImage);
    FURROW_FIELD(bool, useSpecsText) = false;  // set the numbers at once
    FURROW_FIELD(bool, useTextLerp) = false;   // count the numbers up
    FURROW_FIELD(Ref<Text>, speedText);
    FURROW_FIELD(Ref<Text>, accelerationText);
    FURROW_FIELD(Ref<Text>, brakingText);
    FURROW_FIELD(Ref<Text>, handlingText);
    FURROW_FIELD(bool, useDollarSignInPrice) = false;  // prices read "$5000"
    FURROW_FIELD(Ref<Text>, priceText);
    FURROW_FIELD(float, lerpDuration) = 3.0f;  // seconds of both animations, scaled time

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
