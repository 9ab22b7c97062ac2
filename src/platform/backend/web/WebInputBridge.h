#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/device/Network.h"
#include "platform/device/Screen.h"
#include "platform/engine/World.h"
#include "platform/input/Key.h"

namespace furrow {

class DeviceInfo;
class Input;
class WebCanvas;

// Feeds the page's events into the world's Input, Screen and DeviceInfo, as the SDL bridge does
// on the desktop: touches and the mouse on the canvas (the mouse acts as a finger), keys on the
// page, the wheel, focus and visibility, the screen's turning, the motion sensor. It also plugs
// the browser into the device layer: what the browser tells of memory, processors and screen,
// opening web addresses in a new tab, the landscape lock and keeping the screen awake.
//
// Touches on the canvas are taken whole (their default is prevented), so the browser makes up no
// mouse events from them and scrolls or zooms nothing: one tap is one touch. While the page is
// hidden the game is paused: every touch is cancelled, keys are released, sound stops, and
// Hidden() tells the frame loop to step nothing.
class WebInputBridge {
public:
    // Adds Input, Screen and DeviceInfo to the world where it has none yet, and the per-frame
    // hook that keeps the canvas sized. Destroy it before the world and the canvas.
    WebInputBridge(World& world, WebCanvas& canvas);
    ~WebInputBridge();
    WebInputBridge(const WebInputBridge&) = delete;
    WebInputBridge& operator=(const WebInputBridge&) = delete;

    bool Hidden() const { return hidden_; }
    // Fits the canvas to the page and tells the screen its size; at each frame's start.
    void Refresh();

    // What the browser says of the connection: online or not, and mobile data where it tells.
    static Reachability BrowserReachability();
    // The key at a KeyboardEvent.code ("KeyA", "ArrowUp", "ShiftLeft"), or Key::None.
    static Key KeyFromCode(std::string_view code);
    // A screen.orientation angle (0, 90, 180, 270; -90 is 270) as the game names it.
    static ScreenOrientation OrientationFromAngle(int degrees, bool portraitNatural);

    // The hooks the page's event callbacks call (public for them only).
    void OnTouch(int type, std::int64_t id, glm::vec2 cssAt);
    void OnTouchCancel();
    void OnMouseButton(bool down, int button, glm::vec2 cssAt);
    void OnMouseMove(glm::vec2 cssAt);
    void OnWheel(float notches);
    bool OnKey(bool down, std::string_view code, bool repeat, bool withCommandKey);
    void OnFocusLost();
    void OnVisibility(bool hidden);
    void OnMotion(glm::vec3 includingGravity);
    void OnOrientation();

private:
    glm::vec2 Pixels(glm::vec2 css) const;

    Input* input_ = nullptr;
    Screen* screen_ = nullptr;
    DeviceInfo* device_ = nullptr;
    WebCanvas& canvas_;
    bool hidden_ = false;
};

// Runs the bridge's per-frame refresh at the start of each frame, before the other input.
class WebEvents : public WorldSystem {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void Input(World& world) override;

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace furrow
