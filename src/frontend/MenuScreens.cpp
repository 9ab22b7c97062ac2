/*
 * Switches between the full-screen canvases of the main menu. The manager hides all listed
 * canvases at creation and shows the main menu; after that each switch hides the canvas it
 * remembers and activates the first one with the requested type. Requests come from code, from the
 * named operation or from the plain switcher buttons, which find the manager at their first run.
 */
#include "frontend/MenuScreens.h"

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Button.h"

namespace furrow {

void MenuScreenManager::OnCreated() {
    for (const Ref<MenuScreenController>& c : canvasControllerList)
        if (c) c->GetObject().SetActive(false);
    SwitchCanvas(ScreenType::MainMenu);
}

void MenuScreenManager::SwitchCanvas(ScreenType _cType) {
    // Hiding comes before the search, so asking for the screen already on view switches its object
    // off and on again, and its components go through disable and enable.
    if (MenuScreenController* last = lastActiveCanvas.Get()) last->GetObject().SetActive(false);
    for (const Ref<MenuScreenController>& c : canvasControllerList) {
        MenuScreenController* controller = c.Get();
        // Empty list entries are passed over.
        if (!controller || controller->screenType != _cType) continue;
        controller->GetObject().SetActive(true);
        lastActiveCanvas = controller;
        return;
    }
    // The canvas just hidden stays the last one, so nothing shows until the next switch.
    Log::Warning("The desired canvas was not found!");
}

void MenuScreenSwitcher::OnFirstRun() {
    _button = GetObject().GetComponent<Button>();
    if (Button* b = _button.Get()) {
        Ref<MenuScreenSwitcher> self(this);
        b->onClick.AddListener([self] {
            if (self) self->OnButtonClicked();
        });
    } else {
        Log::Warning("MenuScreenSwitcher: \"" + GetObject().Path() + "\" has no Button");
    }
    menuCanvasManager = MenuScreenManager::GetInstance(GetWorld());
}

void MenuScreenSwitcher::OnButtonClicked() {
    if (MenuScreenManager* m = menuCanvasManager.Get()) m->SwitchCanvas(desiredScreenType);
}

void RegisterMenuScreenTypes() {
    RegisterEnum<ScreenType>({{"MainMenu", ScreenType::MainMenu},
                              {"Settings", ScreenType::Settings},
                              {"VehicleSelection", ScreenType::VehicleSelection},
                              {"VehicleCustomization", ScreenType::VehicleCustomization},
                              {"ModeSelection", ScreenType::ModeSelection},
                              {"LevelSelection", ScreenType::LevelSelection},
                              {"Loading", ScreenType::Loading},
                              {"QuitGame", ScreenType::QuitGame},
                              {"VerticalLoading", ScreenType::VerticalLoading}});
    RegisterType<MenuScreenController>("MenuScreenController");
    using M = MenuScreenManager;
    // The operation takes a plain number and casts it, so 4 selects ModeSelection. A number that
    // no canvas carries hides the current canvas and logs the warning.
    RegisterType<M>("MenuScreenManager").Op("SwitchCanvas", &M::SwitchCanvasTo);
    using S = MenuScreenSwitcher;
    RegisterType<S>("MenuScreenSwitcher").Op("OnButtonClicked", &S::OnButtonClicked);
}

}  // namespace furrow
