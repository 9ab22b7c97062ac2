/*
 * Runs the browsing, buying and choosing of vehicles in the garage. vehicleIndex names the shown
 * vehicle; the step buttons and ShowVehicle change it, and CheckUnlockedVehicles then draws model,
 * specs, price and buttons to match. Ownership and coins are read from the preferences whenever
 * they are needed, not from the texts. AskToBuy puts a question before OnBuyButton, which charges
 * the coins and opens the pop-ups. Count-ups and pop-up timers are sequences that go on over later
 * frames, so they look up the current state again as they end.
 */
#include "garage/VehicleSelection.h"

#include <cmath>

#include "core/PrefKeys.h"
#include "frontend/MenuManager.h"
#include "garage/CarSpecsUI.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/services/ButtonShine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "settings_audio/SoundManager.h"

namespace furrow {
namespace {

constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};      // owned
constexpr glm::vec4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};  // affordable
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};        // too dear

void Show(const Ref<Object>& o, bool shown) {
    if (Object* p = o.Get()) p->SetActive(shown);
}
void Show(const Ref<Button>& b, bool shown) {
    if (Button* p = b.Get()) p->GetObject().SetActive(shown);
}

SoundManager* Sounds(World& world) {
    return SoundManager::Instance(world);
}

}  // namespace

// Null for an index outside the list, which includes every index of an empty list; callers take it
// as nothing to show.
const VehicleDetails* VehicleSelection::Shown() const {
    if (vehicleIndex < 0 || vehicleIndex >= static_cast<int>(vehicles.size())) return nullptr;
    return &vehicles[static_cast<std::size_t>(vehicleIndex)];
}

// A vehicle without a stored value reads as 0 and so is not owned.
bool VehicleSelection::Owned(int index) const {
    return GetWorld().Prefs().GetInt(PrefKeys::VehicleOwned(index), 0) == 1;
}

std::string VehicleSelection::PriceLabel(int price) const {
    const bool dollar = carSpecsUI && carSpecsUI->UseDollarSignInPrice();
    return (dollar ? "$" : "") + std::to_string(price);
}

void VehicleSelection::OnFirstRun() {
    // Has to come before EnableSlectedVehicle, which takes the vehicle to show from this asset.
    if (MenuManager* m = MenuManager::GetInstance(GetWorld())) setupScriptable = m->setupScriptable;
    StaticUpdateCoins();
    if (!carSpecsUI) Log::Warning("VehicleSelection: carSpecsUI is not set");
    // The label belongs to the specs display. Without that display it stays null, and the code
    // that writes prices skips it.
    priceText = carSpecsUI ? carSpecsUI->PriceText() : nullptr;
    EnableSlectedVehicle();
    if (const VehicleDetails* v = Shown(); v && carSpecsUI)
        carSpecsUI->UpdateVehicleSpecs(v->vehicleSpecs);
    Show(buyErrorObj, false);
    Show(buyConfirmObj, false);
    Show(purchaseCelebrationObj, false);
    CheckUnlockedVehicles();
    // Until this is set, OnEnabled does nothing and ShowVehicle changes the model alone, because
    // the setup and the price label are not in place before the first run.
    started_ = true;
}

// Leaving the garage ends its count-ups and its pop-ups half way; coming back shows the true
// price, coins and buttons again.
void VehicleSelection::OnEnabled() {
    if (!started_) return;
    // More than hiding the message: a refused purchase also left the buy button unpressable. It
    // comes before CheckUnlockedVehicles because it shows the lock image, which that call hides
    // again for an owned vehicle.
    CloseBuyError();
    Show(buyConfirmObj, false);
    CloseCelebration();
    StaticUpdateCoins();
    CheckUnlockedVehicles();
}

void VehicleSelection::EnableSlectedVehicle() {
    for (const VehicleDetails& v : vehicles) Show(v.vehicleObj, false);
    // Vehicle 0 is stored as owned without a charge. Setting lockAllVehiclesInStart stops this but
    // does not take back an ownership stored earlier.
    if (!lockAllVehiclesInStart) GetWorld().Prefs().SetInt(PrefKeys::VehicleOwned(0), 1);
    if (vehicles.empty()) {
        Log::Warning("VehicleSelection: no vehicles");
        return;
    }
    const SetupSO* setup = setupScriptable.Get();
    vehicleIndex = setup ? setup->sVehicleIndex : 0;
    // A recorded index outside the list falls back to 0, which exists because an empty list has
    // returned above.
    if (!Shown()) {
        Log::Warning("VehicleSelection: vehicle " + std::to_string(vehicleIndex) +
                     " is outside the " + std::to_string(vehicles.size()) +
                     " vehicles; showing vehicle 0");
        vehicleIndex = 0;
    }
    ShowModel();
}

void VehicleSelection::ShowModel() {
    // Hides all before showing one, so two entries may share a model: the shown entry switches it
    // on last.
    for (const VehicleDetails& v : vehicles) Show(v.vehicleObj, false);
    if (const VehicleDetails* v = Shown()) Show(v->vehicleObj, true);
}

void VehicleSelection::Step(int by) {
    if (Sounds(GetWorld())) Sounds(GetWorld())->PlayOnButtonSound();
    const int count = static_cast<int>(vehicles.size());
    if (count == 0) return;
    vehicleIndex += by;
    // Wraps round at both ends: with 4 vehicles, 3 + 1 gives 0 and 0 - 1 gives 3.
    if (vehicleIndex >= count) vehicleIndex = 0;
    if (vehicleIndex < 0) vehicleIndex = count - 1;
    ShowModel();
    CheckUnlockedVehicles();
}

void VehicleSelection::OnIncrementButton() {
    Step(+1);
}

void VehicleSelection::OnDecrementButton() {
    Step(-1);
}

// Draws the shown vehicle from the stored state, so callers change vehicleIndex or the preferences
// first. It stores nothing itself, but each call for a vehicle not yet owned starts another price
// count-up.
void VehicleSelection::CheckUnlockedVehicles() {
    const VehicleDetails* v = Shown();
    if (!v) return;
    ShowModel();
    if (carSpecsUI) carSpecsUI->UpdateVehicleSpecs(v->vehicleSpecs);
    if (Text* name = vehicleNameText.Get()) name->text = v->vehicleName;
    RefreshStatusTexts();
    const bool owned = Owned(vehicleIndex);
    Text* label = priceText.Get();
    if (owned) {
        Show(buyButton, false);
        Show(vehicleLockedImageObj, false);
        Show(priceContainer, false);
        Show(selectButton, true);
        if (label) label->text = "Purchased";
    } else {
        Show(priceContainer, true);
        Show(buyButton, true);
        Show(vehicleLockedImageObj, true);
        Show(selectButton, false);
        StartSequence(VehicleStatsTextLerp());
    }
    const int price = v->vehicleSpecs ? v->vehicleSpecs->vehiclePrice : 0;
    // Coins equal to the price are enough, as in OnBuyButton: 5000 coins make a price of 5000
    // yellow.
    const bool affordable = !owned && GetWorld().Prefs().GetInt(PrefKeys::TotalCoins, 0) >= price &&
                            GetWorld().Prefs().GetInt(PrefKeys::VehicleOwned(vehicleIndex), 0) == 0;
    if (label) label->color = owned ? kGreen : (affordable ? kYellow : kRed);
    if (!owned)
        if (auto* shine = buyButton ? buyButton->GetObject().GetComponent<ButtonShine>() : nullptr)
            shine->SetEnabled(affordable);
}

// Several may run at once; each shows the vehicle shown at that moment, so the last to end
// leaves the final text.
Sequence VehicleSelection::VehicleStatsTextLerp() {
    // Counts from 0 in proportion to time: a price of 5000 over 2 s reads 1250 after 0.5 s. The
    // full price is not reached in the loop, so it is written after it. A duration of 0 skips the
    // loop and with it the division by that duration.
    for (float elapsed = 0.0f; elapsed < priceLerpDuration;) {
        // Looked up again in each frame, because the player may step to another vehicle while the
        // count runs.
        const VehicleDetails* v = Shown();
        const int price = v && v->vehicleSpecs ? v->vehicleSpecs->vehiclePrice : 0;
        if (Text* label = priceText.Get())
            label->text = PriceLabel(static_cast<int>(
                std::floor(static_cast<double>(price) * elapsed / priceLerpDuration)));
        elapsed += GetTime().DeltaTime();
        co_await NextFrame();
    }
    const VehicleDetails* v = Shown();
    if (Text* label = priceText.Get()) {
        // Ownership is read at the end, not at the start, because the vehicle may have been bought
        // during the count.
        if (GetWorld().Prefs().GetInt(PrefKeys::VehicleOwned(vehicleIndex), 0) != 0)
            label->text = "Purchased";
        else
            label->text = PriceLabel(v && v->vehicleSpecs ? v->vehicleSpecs->vehiclePrice : 0);
    }
}

void VehicleSelection::OnBuyButton() {
    const VehicleDetails* v = Shown();
    if (!v || !v->vehicleSpecs || !carSpecsUI) {
        Log::Warning("VehicleSelection: the shown vehicle has no specs to buy it by");
        return;
    }
    const int price = carSpecsUI->GetPrice(*v->vehicleSpecs);
    // A negative price would pass the coin test below and add coins: 100 - (-50) is 150.
    if (price < 0) {
        Log::Warning("VehicleSelection: " + v->vehicleSpecs.path + " has a negative price");
        return;
    }
    Preferences& prefs = GetWorld().Prefs();
    // Kept as the balance before the charge, which the coin count-down starts from.
    const int coins = prefs.GetInt(PrefKeys::TotalCoins, 0);
    if (coins >= price) {
        {
            // The vehicle and its price go to the file together or not at all.
            Preferences::Batch together(prefs);
            prefs.SetInt(PrefKeys::VehicleOwned(vehicleIndex), 1);
            prefs.SetInt(PrefKeys::TotalCoins, coins - price);
        }
        // The batch has ended with its block, so the sound, the texts and OnCoinsCharged come
        // after the purchase is recorded.
        if (Sounds(GetWorld())) Sounds(GetWorld())->PlayPurchaseSound();
        Show(buyButton, false);
        Show(vehicleLockedImageObj, false);
        Show(selectButton, true);
        Show(priceContainer, false);
        if (useBuyCoinTextLerp)
            StartSequence(UpdateCoins(coins, coins - price));
        else
            StaticUpdateCoins();
        if (OnCoinsCharged.HasSubscribers()) OnCoinsCharged.Raise();
        if (Text* label = priceText.Get()) {
            label->color = kGreen;
            label->text = "Purchased";
        }
        RefreshStatusTexts();
        if (Object* party = purchaseCelebrationObj.Get()) {
            if (Text* t = celebrationText.Get())
                t->text = (v->vehicleName.empty() ? std::string("It") : "The " + v->vehicleName) +
                          " is yours!";
            party->SetActive(true);
            // A second purchase during the celebration starts the time afresh; the older timer
            // would otherwise close the new one early.
            if (celebration_) StopSequence(celebration_);
            celebration_ = StartSequence(EndCelebration());
        }
        return;
    }
    if (Sounds(GetWorld())) Sounds(GetWorld())->PlayPurchaseFailedSound();
    // Without the message object the button must stay pressable, because CloseBuyError, which
    // would release it, also returns early in that case.
    if (!buyErrorObj) return;
    if (Button* b = buyButton.Get()) b->interactable = false;
    Show(buyErrorObj, true);
    Show(vehicleLockedImageObj, false);
    // The number shown is the shortfall: a price of 5000 with 3200 coins gives 1800.
    if (Text* t = buyErrorText.Get())
        t->text = showCoinsRequired ? "You Need More Than $" + std::to_string(price - coins) +
                                          " To Buy This Vehicle!"
                                    : "You Have Not Enough Coins!";
    StartSequence(DisableBuyErrorObj());
}

Sequence VehicleSelection::DisableBuyErrorObj() {
    co_await Wait(showBuyErrorFor);
    CloseBuyError();
}

void VehicleSelection::CloseBuyError() {
    // Does nothing when the message is already closed, so the timer and OnEnabled can both call it
    // without bringing the lock image back.
    if (!buyErrorObj || !buyErrorObj->ActiveSelf()) return;
    if (Button* b = buyButton.Get()) b->interactable = true;
    Show(buyErrorObj, false);
    Show(vehicleLockedImageObj, true);
}

// An index outside the list or a vehicle without specs counts as price 0, so callers need no check
// of their own before asking.
int VehicleSelection::PriceOf(int index) const {
    if (index < 0 || index >= static_cast<int>(vehicles.size())) return 0;
    const auto& specs = vehicles[static_cast<std::size_t>(index)].vehicleSpecs;
    return specs ? specs->vehiclePrice : 0;
}

void VehicleSelection::RefreshStatusTexts() {
    // Goes through the whole list, since each entry may have a status text of its own, whether or
    // not its vehicle is the shown one.
    for (int i = 0; i < static_cast<int>(vehicles.size()); ++i)
        if (Text* t = vehicles[static_cast<std::size_t>(i)].statusText.Get())
            t->text = Owned(i) ? "Owned" : PriceLabel(PriceOf(i));
}

void VehicleSelection::AskToBuy() {
    const VehicleDetails* v = Shown();
    Object* ask = buyConfirmObj.Get();
    const int price = PriceOf(vehicleIndex);
    // Where a question makes no sense the press goes straight on: OnBuyButton warns if there is no
    // vehicle, shows the error if coins are short, and buys at once if there is no question
    // object.
    if (!v || !ask || Owned(vehicleIndex) ||
        GetWorld().Prefs().GetInt(PrefKeys::TotalCoins, 0) < price) {
        OnBuyButton();
        return;
    }
    if (Sounds(GetWorld())) Sounds(GetWorld())->PlayOnButtonSound();
    if (Text* t = buyConfirmText.Get())
        t->text = "Buy the " + (v->vehicleName.empty() ? std::string("tractor") : v->vehicleName) +
                  " for " + PriceLabel(price) + " coins?";
    ask->SetActive(true);
}

void VehicleSelection::ConfirmBuy() {
    Object* ask = buyConfirmObj.Get();
    if (!ask || !ask->ActiveSelf()) return;  // a second press of the answer
    ask->SetActive(false);
    OnBuyButton();
}

void VehicleSelection::CancelBuy() {
    if (Object* ask = buyConfirmObj.Get(); ask && ask->ActiveSelf()) {
        if (Sounds(GetWorld())) Sounds(GetWorld())->PlayOnButtonSound();
        ask->SetActive(false);
    }
}

Sequence VehicleSelection::EndCelebration() {
    co_await Wait(celebrationTime);
    // Cleared as the sequence ends, so that a later purchase or CloseCelebration does not try to
    // stop one that has already finished.
    celebration_ = 0;
    Show(purchaseCelebrationObj, false);
}

void VehicleSelection::CloseCelebration() {
    if (celebration_) StopSequence(celebration_);
    celebration_ = 0;
    Show(purchaseCelebrationObj, false);
}

void VehicleSelection::ShowVehicle(int index) {
    if (index < 0 || index >= static_cast<int>(vehicles.size())) {
        Log::Warning("VehicleSelection: no vehicle " + std::to_string(index) + " to show (" +
                     std::to_string(vehicles.size()) + " vehicles)");
        return;
    }
    vehicleIndex = index;
    ShowModel();
    // While the component is disabled only the model changes; OnEnabled draws the price, specs and
    // buttons when the garage comes back.
    if (started_ && IsActiveAndEnabled()) CheckUnlockedVehicles();
}

// Stepping through the vehicles leaves the setup as it was; the shown one becomes the recorded
// choice with this press. Ownership is not tested here, as CheckUnlockedVehicles shows the button
// for owned vehicles alone.
void VehicleSelection::OnSelectButton() {
    if (SetupSO* setup = setupScriptable.Get())
        setup->sVehicleIndex = vehicleIndex;
    else
        Log::Warning("VehicleSelection: no setup asset to record the vehicle in");
}

void VehicleSelection::StaticUpdateCoins() {
    if (Text* t = coinsText.Get())
        t->text = std::to_string(GetWorld().Prefs().GetInt(PrefKeys::TotalCoins, 0));
}

// Changes the text alone, as the coins are already charged. From 8000 to 3000 over 2 s it reads
// 6750 after 0.5 s.
Sequence VehicleSelection::UpdateCoins(int before, int after) {
    for (float elapsed = 0.0f; elapsed < priceLerpDuration;) {
        if (Text* t = coinsText.Get())
            t->text = std::to_string(static_cast<long long>(std::floor(
                before + static_cast<double>(after - before) * elapsed / priceLerpDuration)));
        elapsed += GetTime().DeltaTime();
        co_await NextFrame();
    }
    // Ends on the stored balance instead of after, so a change of coins during the count is shown
    // too.
    StaticUpdateCoins();
}

void RegisterVehicleSelectionTypes() {
    RegisterType<VehicleDetails>("VehicleDetails");
    using V = VehicleSelection;
    RegisterType<V>("VehicleSelection")
        .Op("OnIncrementButton", &V::OnIncrementButton)
        .Op("OnDecrementButton", &V::OnDecrementButton)
        .Op("OnBuyButton", &V::OnBuyButton)
        .Op("OnSelectButton", &V::OnSelectButton)
        .Op("AskToBuy", &V::AskToBuy)
        .Op("ConfirmBuy", &V::ConfirmBuy)
        .Op("CancelBuy", &V::CancelBuy)
        .Op("CloseCelebration", &V::CloseCelebration)
        .Op("ShowVehicle", &V::ShowVehicle);
}

}  // namespace furrow
