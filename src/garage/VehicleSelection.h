#pragma once

#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/GameEvents.h"
#include "platform/engine/Assets.h"
#include "platform/engine/World.h"

namespace furrow {

class Button;
class CarSpecsUI;
class Text;

// One garage vehicle: its showroom model, its specs and its name.
struct VehicleDetails {
    static constexpr bool kIsRecord = true;
    Ref<Object> vehicleObj;
    Asset<VehicleSpecsSO> vehicleSpecs;
    std::string vehicleName;  // shown over the model and named when asked to buy it
    Ref<Text> statusText;     // optional label elsewhere (the fleet's card): "Owned" or the price
};

// The garage screen: shows one vehicle at a time, steps through the list both ways with
// wrap-around, tells owned from not owned, buys with coins and records the chosen vehicle in
// the setup asset. Coins and ownership live in the preference store; a purchase writes both
// in one transaction.
class VehicleSelection : public Component {
public:
    Ref<Button> selectButton;  // shown only for an owned vehicle
    Ref<Button> buyButton;     // shown only for a vehicle not owned; may carry a shine
    Ref<Text> coinsText;
    std::vector<VehicleDetails> vehicles;  // the index is the vehicle number everywhere
    Ref<CarSpecsUI> carSpecsUI;            // required
    bool lockAllVehiclesInStart = false;   // false: vehicle 0 is owned from the start
    int vehicleIndex = 0;                  // the shown vehicle
    Ref<Object> vehicleLockedImageObj;     // optional lock over a vehicle not owned
    Ref<Object> priceContainer;            // optional box around the price
    bool useBuyCoinTextLerp = false;       // a purchase counts the coins down
    Ref<Text> priceText;                   // the specs display's price label, taken at start
    Ref<Object> buyErrorObj;               // optional pop-up for a refused purchase
    bool showCoinsRequired = false;        // the pop-up names the missing amount
    Ref<Text> buyErrorText;
    float showBuyErrorFor = 2.5f;    // seconds the pop-up stays, scaled time
    float priceLerpDuration = 3.0f;  // seconds of the price count-up and coin count-down
    Asset<SetupSO> setupScriptable;  // the menu manager's, taken at start
    Ref<Text> vehicleNameText;       // optional: the shown vehicle's name
    // Optional: a question before a purchase the player can afford ("Buy ... for ... coins?"),
    // answered by ConfirmBuy or CancelBuy. Without it AskToBuy buys at once.
    Ref<Object> buyConfirmObj;
    Ref<Text> buyConfirmText;
    // Optional: shown after a purchase for celebrationTime seconds (scaled) or until closed.
    Ref<Object> purchaseCelebrationObj;
    Ref<Text> celebrationText;
    float celebrationTime = 3.0f;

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
