/*
 * Builds a working set of menu controllers without a scene file, so tests can drive them directly.
 * The constructor creates the objects and fills in their references but leaves the managers
 * inactive; Open activates them, which runs their creation code, and steps one frame to start
 * them. Call Open before relying on a switched screen. The objects belong to the rig's world, so
 * the fixture must not outlive the rig.
 */
#pragma once

// The main menu's controllers built in code: nine canvases, one per screen, a cover for ads, a
// garage object, a coin text, and a canvas of buttons outside the switched list.
#include <array>

#include "frontend/FrontendRig.h"
#include "frontend/MenuButtonController.h"

namespace furrow::test {

struct MenuFixture {
    static constexpr int kScreens = 9;

    explicit MenuFixture(FrontendRig& r, bool animated = false) : rig(r) {
        World& w = rig.world;
        Object* screens = w.CreateObject("Screens");
        screens->AddComponent<Canvas>();
        for (int i = 0; i < kScreens; ++i) {
            // The array index is the ScreenType value, so a test can cast a ScreenType to find its
            // canvas.
            canvases[i] = w.CreateObject(EnumName(static_cast<ScreenType>(i)), screens);
            canvases[i]->AddComponent<MenuScreenController>()->screenType =
                static_cast<ScreenType>(i);
        }
        cover = w.CreateObject("AdsLoading");
        garage = w.CreateObject("Garage");
        garage->SetActive(false);
        coins = w.CreateObject("Coins", screens)->AddComponent<Text>();
        buttons = w.CreateObject("Buttons");
        buttons->AddComponent<Canvas>()->sortOrder = 1;

        Object* overlay = w.CreateObject("Overlay");
        if (animated) {
            overlay->SetActive(false);
            animator = overlay->AddComponent<Animator>();
            animator->controller = {TimedStates({{"Idle", 1.0f}, {"Close", 0.5f}, {"Open", 0.5f}}),
                                    "overlay"};
        }

        Object* managers = w.CreateObject("Managers");
        managers->SetActive(false);
        screenManager = managers->AddComponent<MenuScreenManager>();
        for (Object* c : canvases)
            screenManager->canvasControllerList.emplace_back(
                c->GetComponent<MenuScreenController>());
        manager = managers->AddComponent<MenuManager>();
        manager->coinsText = coins;
        manager->garage = garage;
        manager->adsLoadingScreen = cover;
        // Null unless the fixture was made animated, so by default the manager has no transition
        // to play.
        manager->transitionAnimator = animator;
        manager->openAnimation = "Open";
        manager->closeAnimation = "Close";
        std::vector<std::string> errors;
        manager->setupScriptable = rig.assets->Load<SetupSO>("data/setup.asset.json", errors);
        // The message is built only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        managersObject = managers;
    }

    // Creates the managers (their creation runs now) and runs the first frame.
    void Open() {
        managersObject->SetActive(true);
        rig.Frames(1);
    }

    MenuButtonController* AddButton(ButtonType type) {
        Object* o = rig.world.CreateObject(EnumName(type), buttons);
        o->AddComponent<RectTransform>();
        o->AddComponent<UiImage>();
        o->AddComponent<Button>();
        auto* b = o->AddComponent<MenuButtonController>();
        b->buttonType = type;
        return b;
    }
    // Presses the button component itself; no finger, position or hit test is involved.
    void Click(MenuButtonController* b) { b->GetObject().GetComponent<Button>()->Press(); }

    // The screens whose canvases are active, by name.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        // Goes through the canvases in ScreenType order, so an expected list must name them in
        // that order.
        for (Object* c : canvases)
            if (c->ActiveSelf()) out.push_back(c->Name());
        return out;
    }
    // This is the manager's own setup, so a write through it reaches the manager. The load in the
    // constructor must have succeeded, as the pointer is dereferenced.
    SetupSO& Setup() { return *manager->setupScriptable; }

    FrontendRig& rig;
    std::array<Object*, kScreens> canvases{};
    Object* cover = nullptr;
    Object* garage = nullptr;
    Object* buttons = nullptr;
    Object* managersObject = nullptr;
    Text* coins = nullptr;
    Animator* animator = nullptr;
    MenuScreenManager* screenManager = nullptr;
    MenuManager* manager = nullptr;
};

}  // namespace furrow::test
