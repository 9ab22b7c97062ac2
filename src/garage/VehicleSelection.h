#pragma once

#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/GameEvents.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Button;
class CarSpecsUI;
class Text;

// One garage vehicle: its showroom model, its specs and its name.
struct VehicleDetails {
    FURROW_FIELDS(VehicleDetails);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(Ref<Object>, vehicleObj);
    FURROW_FIELD(Asset<VehicleSpecsSO>, vehicleSpecs);
    FURROW_FIELD(std::string, vehicleName);  // shown over the model and named when asked to buy it
    // Optional label elsewhere (the fleet's card): "Owned" or the price
    FURROW_FIELD(Ref<Text>, statusText);
};

// The garage screen: shows one vehicle at a time, steps through the list both ways with
// wrap-around, tells owned from not owned, buys with coins and records the chosen vehicle in
// the setup asset. Coins and ownership live in the preference store; a purchase writes both
// in one transaction.
class VehicleSelection : public Component {
public:
    FURROW_FIELDS(VehicleSelection);
    FURROW_FIELD(Ref<Button>, selectButton);  // shown only for an owned vehicle
    FURROW_FIELD(Ref<Button>, buyButton);  // shown only for a vehicle not owned; may carry a shine
    FURROW_FIELD(Ref<Text>, coinsText);
    // The index is the vehicle number everywhere
    FURROW_FIELD(std::vector<VehicleDetails>, vehicles);
    FURROW_FIELD(Ref<CarSpecsUI>, carSpecsUI);           // required
    FURROW_FIELD(bool, lockAllVehiclesInStart) = false;  // false: vehicle 0 is owned from the start
    FURROW_FIELD(int, vehicleIndex) = 0;                 // the shown vehicle
    FURROW_FIELD(Ref<Object>, vehicleLockedImageObj);    // optional lock over a vehicle not owned
    FURROW_FIELD(Ref<Object>, priceContainer);           // optional box around the price
    FURROW_FIELD(bool, useBuyCoinTextLerp) = false;      // a purchase counts the coins down
    FURROW_FIELD(Ref<Text>, priceText);      // the specs display's price label, taken at start
    FURROW_FIELD(Ref<Object>, buyErrorObj);  // optional pop-up for a refused purchase
    FURROW_FIELD(bool, showCoinsRequired) = false;  // the pop-up names the missing amount
    FURROW_FIELD(Ref<Text>, buyErrorText);
    FURROW_FIELD(float, showBuyErrorFor) = 2.5f;  // seconds the pop-up stays, scaled time
    // Seconds of the price count-up and coin count-down
    FURROW_FIELD(float, priceLerpDuration) = 3.0f;
    FURROW_FIELD(Asset<SetupSO>, setupScriptable);  // the menu manager's, taken at start
    FURROW_FIELD(Ref<Text>, vehicleNameText);       // optional: the shown vehicle's name
    // Optional: a question before a purchase the player can afford ("Buy ... for ... coins?"),
    // answered by ConfirmBuy or CancelBuy. Without it AskToBuy buys at once.
    FURROW_FIELD(Ref<Object>, buyConfirmObj);
    FURROW_FIELD(Ref<Text>, buyConfirmText);
    // Optional: shown after a purchase for celebrationTime seconds (scaled) or until closed.
    FURROW_FIELD(Ref<Object>, purchaseCelebrationObj);
    FURROW_FIELD(Ref<Text>, celebrationText);
    FURROW_FIELD(float, celebrationTime) = 3.0f;

    // Raised after every purchase, once the coin total is lowered and stored.
    static inline StaticEvent& OnCoinsCharged = GameEvents::OnCoinsCharged;

    void OnIncrementButton();
    void OnDecrementButton();
    void OnBuyButton();
    void OnSelectButton();
    // The buy button: asks first when the coins suffice; a refusal goes straight to
    // OnBuyButton, which says why.
    void AskToBuy();
    void ConfirmBuy();
    void CancelBuy();
    void CloseCelebration();
    // Shows that vehicle next time the garage is seen (a card of the fleet was tapped).
    void ShowVehicle(int index);

protected:
    void OnFirstRun() override;
    void OnEnabled() override;

private:
    const VehicleDetails* Shown() const;
    bool Owned(int index) const;
    void EnableSlectedVehicle();
    void ShowModel();
    void CheckUnlockedVehicles();
    std::string PriceLabel(int price) const;
    void Step(int by);
    void StaticUpdateCoins();
    Sequence VehicleStatsTextLerp();
    Sequence UpdateCoins(int before, int after);
    Sequence DisableBuyErrorObj();
    void CloseBuyError();
    Sequence EndCelebration();
    void RefreshStatusTexts();
    int PriceOf(int index) const;

    bool started_ = false;
    SequenceId celebration_ = 0;
};

void RegisterVehicleSelectionTypes();

}  // namespace furrow
