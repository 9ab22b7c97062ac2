#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace furrow {

class Button;

// The full-screen canvases of the main menu; exactly one is shown at a time.
enum class ScreenType : std::int32_t {
    MainMenu = 0,  // shown when the menu scene starts
    Settings = 1,
    VehicleSelection = 2,  // the garage
    VehicleCustomization = 3,
    ModeSelection = 4,
    LevelSelection = 5,
    Loading = 6,  // loads the level scene
    QuitGame = 7,
    VerticalLoading = 8,
};

// Tags the root object of one menu canvas with its screen.
class MenuScreenController : public Component {
public:
    FURROW_FIELDS(MenuScreenController);
    FURROW_FIELD(ScreenType, screenType) = ScreenType::MainMenu;
};

// Shows one menu canvas at a time by activating its object and deactivating the one shown
// before, so the components on a canvas run their enable and disable work on every switch.
class MenuScreenManager : public Singleton<MenuScreenManager> {
public:
    FURROW_FIELDS(MenuScreenManager);
    // Every switchable canvas; the first of a type wins when two share it.
    FURROW_FIELD(std::vector<Ref<MenuScreenController>>, canvasControllerList);
    // The canvas shown last; empty until then
    FURROW_FIELD(Ref<MenuScreenController>, lastActiveCanvas);

    // Hides the canvas shown last and shows the first canvas of the type. A type that no canvas
    // carries logs a warning and shows nothing.
    void SwitchCanvas(ScreenType _cType);

protected:
    // Hides every listed canvas, then shows the main menu.
    void OnCreated() override;

private:
    friend void RegisterMenuScreenTypes();
    void SwitchCanvasTo(int _cType) { SwitchCanvas(static_cast<ScreenType>(_cType)); }
};

// A plain button that switches to a fixed screen at once: no sound, animation or ads.
class MenuScreenSwitcher : public Component {
public:
    FURROW_FIELDS(MenuScreenSwitcher);
    FURROW_FIELD(ScreenType, desiredScreenType) = ScreenType::MainMenu;
    FURROW_FIELD(Ref<MenuScreenManager>, menuCanvasManager);  // looked up when the component starts
    FURROW_FIELD(Ref<Button>, _button);  // the button on the same object, looked up then

    void OnButtonClicked();

protected:
    void OnFirstRun() override;
};

void RegisterMenuScreenTypes();

}  // namespace furrow
