/*
 * Builds the garage's objects under the vehicle selection canvas of the menu fixture and wires
 * them to VehicleSelection and CarSpecsUI. A test makes a rig, makes this fixture on it, adjusts
 * preferences, flags or the chosen vehicle, and then calls Open. After that it presses buttons
 * through the garage pointer and reads the results back through the small helpers. The rig is held
 * by reference and must outlive the fixture.
 */
#pragma once

// The garage screen built in code on the menu fixture: three vehicles (free, 3000 and 5000
// coins) with their models, the specs display with bars, numbers and the price label, the
// select and buy buttons (the buy button shines), the lock, the price box and the refusal
// pop-up.
#include "frontend/MenuFixture.h"
#include "garage/CarSpecsUI.h"
#include "garage/VehicleSelection.h"
#include "platform/services/ButtonShine.h"

namespace furrow::test {

// Wraps one vehicle's values in a named asset. It is inline because it is defined in a header that
// several test files may include.
inline Asset<VehicleSpecsSO> Specs(float speed, float accel, float brake, float handling, int price,
                                   const std::string& name) {
    auto s = std::make_shared<VehicleSpecsSO>();
    s->vehicleSpeed = speed;
    s->vehicleAcceleration = accel;
    s->vehicleBraking = brake;
    s->vehicleHandling = handling;
    s->vehiclePrice = price;
    return {s, name};
}

struct GarageFixture {
    explicit GarageFixture(FrontendRig& r) : rig(r), menu(r) {
        World& w = rig.world;
        Object* canvas = menu.canvases[static_cast<int>(ScreenType::VehicleSelection)];
        auto text = [&](const char* name) {
            Object* o = w.CreateObject(name, canvas);
            o->AddComponent<RectTransform>();
            return o->AddComponent<Text>();
        };
        // A bar starts empty, so any fill a test finds was written by the specs display.
        auto bar = [&](const char* name) {
            auto* image = w.CreateObject(name, canvas)->AddComponent<UiImage>();
            image->fillMethod = UiImage::FillMethod::Horizontal;
            image->SetFillAmount(0.0f);
            return image;
        };
        auto button = [&](const char* name) {
            Object* o = w.CreateObject(name, canvas);
            o->AddComponent<RectTransform>();
            o->AddComponent<UiImage>();
            return o->AddComponent<Button>();
        };
        Object* specsObject = w.CreateObject("Specs", canvas);
        specs = specsObject->AddComponent<CarSpecsUI>();
        // Values are written at once by default; tests of the animated display switch these two
        // off and the lerp flags on.
        specs->useSpecsFiller = specs->useSpecsText = true;
        specs->speedFillerImage = bar("SpeedBar");
        specs->accelerationFillerImage = bar("AccelerationBar");
        specs->brakingFillerImage = bar("BrakingBar");
        specs->handlingFillerImage = bar("HandlingBar");
        specs->speedText = text("Speed");
        specs->accelerationText = text("Acceleration");
        specs->brakingText = text("Braking");
        specs->handlingText = text("Handling");
        specs->priceText = text("Price");

        Object* o = w.CreateObject("Garage", canvas);
        // The garage object is inactive while its references and vehicles are filled in, so it
        // cannot start on a half-built screen. It is switched on as the last step.
        o->SetActive(false);
        garage = o->AddComponent<VehicleSelection>();
        garage->carSpecsUI = specs;
        garage->coinsText = text("Coins");
        garage->selectButton = button("Select");
        garage->buyButton = button("Buy");
        garage->buyButton->GetObject().AddComponent<ButtonShine>();
        garage->vehicleLockedImageObj = w.CreateObject("Lock", canvas);
        garage->priceContainer = w.CreateObject("PriceBox", canvas);
        garage->buyErrorObj = w.CreateObject("BuyError", canvas);
        garage->buyErrorText = text("BuyErrorText");
        // The bars take these values as parts of 100: a speed of 87.5 fills 0.875. The order
        // matters, since the position in the list is the vehicle's index in the setup and in its
        // "Vehicles" key.
        const Asset<VehicleSpecsSO> list[] = {Specs(60, 50, 40, 70, 0, "red"),
                                              Specs(87.5f, 50, 100, 33.3f, 3000, "green"),
                                              Specs(100, 90, 80, 95, 5000, "blue")};
        for (int i = 0; i < 3; ++i) {
            VehicleDetails d;
            d.vehicleObj = w.CreateObject("Model " + std::to_string(i));
            d.vehicleSpecs = list[i];
            garage->vehicles.push_back(d);
        }
        o->SetActive(true);
    }

    // Opens the menu and then the garage screen; the garage starts in the next frame.
    void Open() {
        menu.Open();
        menu.screenManager->SwitchCanvas(ScreenType::VehicleSelection);
        rig.Frames(1);
    }
    std::string Price() const { return specs->priceText->text; }
    // Asks whether the button's object is switched on; whether it can be pressed is a separate
    // matter, held in interactable.
    bool Shown(const Ref<Button>& b) const { return b->GetObject().ActiveSelf(); }
    bool Shown(const Ref<Object>& o) const { return o->ActiveSelf(); }
    // Gives one flag per vehicle in list order, so a comparison also catches two models shown
    // together.
    std::vector<bool> Models() const {
        std::vector<bool> out;
        for (const VehicleDetails& d : garage->vehicles) out.push_back(d.vehicleObj->ActiveSelf());
        return out;
    }

    // The menu is declared after the rig and before the pointers, and the constructor's body needs
    // it ready to take the canvas from.
    FrontendRig& rig;
    MenuFixture menu;
    // Both components belong to objects of the rig's world and are not freed here.
    CarSpecsUI* specs = nullptr;
    VehicleSelection* garage = nullptr;
};

}  // namespace furrow::test
