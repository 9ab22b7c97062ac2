#pragma once

#include <SDL.h>

#include <glm/glm.hpp>

#include "platform/device/Screen.h"
#include "platform/input/Key.h"

namespace furrow {

class DeviceInfo;
class Input;
class World;

// Feeds SDL's events into the world's Input and Screen, and plugs SDL into the device layer:
// the accelerometer sensor, opening web addresses, the screen saver, the orientation hint, the
// display's density and what SDL knows of memory and processors.
//
// The window backend owns one:
//   - create it after SDL_Init, ideally before SDL_CreateWindow (it sets window hints);
//   - AttachWindow once the window exists (sizes, density, touch screens);
//   - hand every event from SDL_PollEvent to HandleEvent before stepping the world;
//   - destroy it before SDL_Quit and before the world.
//
// Mouse and touch: the mouse acts as a finger through Input (left button), so SDL's own
// mouse-to-touch copies (touch device SDL_MOUSE_TOUCHID) are turned off and dropped, and the
// mouse events SDL makes up from real touches (which == SDL_TOUCH_MOUSEID) are dropped too:
// one tap is one touch. Touchpads (indirect touch devices) are not touches on the screen.
class SdlInputBridge {
public:
    // Adds Input, Screen and DeviceInfo to the world where it has none yet.
    explicit SdlInputBridge(World& world);
    ~SdlInputBridge();
    SdlInputBridge(const SdlInputBridge&) = delete;
    SdlInputBridge& operator=(const SdlInputBridge&) = delete;

    void AttachWindow(SDL_Window* window);

    // True when the event was input and is fully handled here (keys, mouse, fingers, sensor
    // updates). Window, display, app and quit events return false: the caller has its own use
    // for them (resize, quit), though the bridge also notes sizes, focus loss and orientation.
    bool HandleEvent(const SDL_Event& event);

    bool HasAccelerometerSensor() const { return accelDeviceIndex_ >= 0; }

    static Key KeyFromScancode(SDL_Scancode scancode);
    // An SDL accelerometer reading (m/s^2 away from the earth, device axes) in g towards the
    // earth on the axes of the screen as it is turned.
    static glm::vec3 AccelerationFromSdl(const float metresPerSecond2[3],
                                         ScreenOrientation orientation);
    static ScreenOrientation OrientationFromSdl(SDL_DisplayOrientation orientation);

private:
    // HandleEvent's kinds of event, each returning what it does.
    bool HandleKey(const SDL_Event& event);
    bool HandleMouseButton(const SDL_Event& event);
    bool HandleMouseWheel(const SDL_MouseWheelEvent& wheel);
    bool HandleFinger(const SDL_Event& event);
    bool HandleWindowEvent(const SDL_WindowEvent& window);
    glm::vec2 FingerPixels(Uint32 windowID, float x, float y) const;
    glm::vec2 MousePixels(Uint32 windowID, int x, int y) const;
    SDL_Window* WindowFor(Uint32 windowID) const;
    void RefreshDisplay();
    void RefreshTouchScreens();
    void LoseFocus();

    Input* input_ = nullptr;
    Screen* screen_ = nullptr;
    DeviceInfo* device_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool sensorsInited_ = false;
    int accelDeviceIndex_ = -1;
};

}  // namespace furrow
