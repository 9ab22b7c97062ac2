/*
 * Turns SDL events into calls on the world's Input, Screen and DeviceInfo systems, and lends those
 * systems SDL-backed services: an accelerometer, control of sleep and orientation, and opening of
 * links. Events enter through HandleEvent, which passes them by type to small handlers; pointer
 * positions are converted to window pixels on the way. Conversion uses the window named in the
 * event, or else the one given to AttachWindow. The destructor calls back into the three systems
 * to withdraw the services, so they must still be alive when it runs.
 */
#include "platform/backend/sdl_input/SdlInputBridge.h"

#include <memory>
#include <string>

#include "platform/device/DeviceInfo.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"

namespace furrow {
namespace {

// Reuses the world's system if there is one and adds it otherwise, so it does not matter whether
// the game made it first. The world owns the result; the pointer is only borrowed.
template <class T>
T* SystemOf(World& world) {
    if (T* s = world.GetSystem<T>()) return s;
    return world.AddSystem(std::make_unique<T>());
}

// The device's accelerometer through SDL's sensor API, opened only while enabled.
class SdlAccelerometer : public AccelerometerSource {
public:
    SdlAccelerometer(SDL_SensorID id, const Screen* screen) : id_(id), screen_(screen) {}
    ~SdlAccelerometer() override { Close(); }

    // Enabling twice keeps the sensor already open. If opening fails the sensor stays null, Sample
    // reads zero, and a later enable tries again.
    void SetEnabled(bool enabled) override {
        if (!enabled) return Close();
        if (sensor_) return;
        // SDL opens sensors by index, but an index can come to mean another sensor when the list
        // changes, so the stored instance id is looked up afresh.
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceInstanceID(i) == id_) sensor_ = SDL_SensorOpen(i);
        if (!sensor_)
            Log::Warning(std::string("Input: cannot open the accelerometer: ") + SDL_GetError());
    }

    // Gives zero, meaning no pull at all, while the sensor is closed or when a reading fails;
    // otherwise the pull in units of g along the screen's axes.
    glm::vec3 Sample(const Input&, float) override {
        float data[3] = {0.0f, 0.0f, 0.0f};
        if (!sensor_ || SDL_SensorGetData(sensor_, data, 3) != 0) return glm::vec3(0.0f);
        return SdlInputBridge::AccelerationFromSdl(
            data, screen_ ? screen_->Orientation() : ScreenOrientation::Portrait);
    }

private:
    void Close() {
        // After SDL_Quit the sensor is gone already.
        if (sensor_ && SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(sensor_);
        // Cleared even when SDL has already taken the sensor down, so that a second Close does
        // nothing.
        sensor_ = nullptr;
    }

    SDL_SensorID id_;
    // Borrowed, and may be null, in which case samples are turned as for Portrait.
    const Screen* screen_;
    SDL_Sensor* sensor_ = nullptr;
};

class SdlScreenBackend : public ScreenBackend {
public:
    // SDL can only keep the display awake or let the system decide; a number of seconds is the
    // system's own time-out.
    void ApplySleepTimeout(int timeout) override {
        // The hint is for video that starts later, the call below for video already running.
        const bool awake = timeout == SleepTimeout::NeverSleep;
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, awake ? "0" : "1");
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

    // Phones read the hint when the window is made or turned; a desktop window ignores it.
    void ApplyOrientation(ScreenOrientation requested) override {
        // Stands for LandscapeLeft itself and for values the switch does not list.
        const char* value = "LandscapeLeft";
        switch (requested) {
            case ScreenOrientation::Portrait:
                value = "Portrait";
                break;
            case ScreenOrientation::PortraitUpsideDown:
                value = "PortraitUpsideDown";
                break;
            case ScreenOrientation::LandscapeRight:
                value = "LandscapeRight";
                break;
            case ScreenOrientation::AutoRotation:
                // SDL takes a list separated by spaces and may turn the window to whichever of
                // these fits.
                value = "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown";
                break;
            default:
                break;
        }
        SDL_SetHint(SDL_HINT_ORIENTATIONS, value);
    }
};

// True means that SDL handed the address to the system, not that a page was seen to open.
bool OpenWithSdl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning("OpenUrl: " + std::string(SDL_GetError()));
    return false;
}

// SDL's copy of the mouse as a touch, and touchpads, are not fingers on the screen.
bool IsScreenTouch(SDL_TouchID device) {
    if (device == SDL_MOUSE_TOUCHID) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;  // SDL knows no devices without video
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    // Only the two indirect kinds are refused, so a finger from a device SDL cannot classify still
    // counts. RefreshTouchScreens is stricter and wants a direct device.
    return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

}  // namespace

// Finds or adds the three systems first, since everything below installs something in them.
SdlInputBridge::SdlInputBridge(World& world)
    : input_(SystemOf<Input>(world)),
      screen_(SystemOf<Screen>(world)),
      device_(SystemOf<DeviceInfo>(world)) {
    // Stops SDL from sending the mouse a second time as finger events.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back button pauses
    screen_->SetBackend(std::make_unique<SdlScreenBackend>());
    device_->SetUrlOpener(OpenWithSdl);

    // Only facts that are zero or less are filled in, so values set earlier win over SDL's.
    DeviceFacts facts = device_->Facts();
    if (facts.systemMemoryMb <= 0) facts.systemMemoryMb = SDL_GetSystemRAM();
    if (facts.processorCount <= 0) facts.processorCount = SDL_GetCPUCount();
    device_->SetFacts(std::move(facts));

    // Missing sensors are not an error: the failure is logged and the accelerometer source stays
    // as it was.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        sensorsInited_ = true;
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                // Also tells the destructor that a source was installed and has to be replaced.
                // The loop stops at the first accelerometer found.
                accelDeviceIndex_ = i;
                input_->SetAccelerometerSource(
                    std::make_unique<SdlAccelerometer>(SDL_SensorGetDeviceInstanceID(i), screen_));
                break;
            }
    } else {
        Log::Info(std::string("Input: no sensors: ") + SDL_GetError());
    }
    RefreshTouchScreens();
}

// The accelerometer source is replaced before the sensor subsystem is quit, because
// SdlAccelerometer skips closing its sensor once that subsystem is down. The subsystem is quit
// only if this object started it, as SDL counts starts and stops.
SdlInputBridge::~SdlInputBridge() {
    if (accelDeviceIndex_ >= 0)
        input_->SetAccelerometerSource(std::make_unique<KeyTiltAccelerometer>());
    screen_->SetBackend(nullptr);
    device_->SetUrlOpener(nullptr);
    if (sensorsInited_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// Null detaches: the display is then read as display 0, while the screen size and mouse support
// stay as last set.
void SdlInputBridge::AttachWindow(SDL_Window* window) {
    window_ = window;
    // SDL cannot tell whether a mouse is plugged in; a window on a desktop has one to point
    // with, and a phone's touch screen says so below.
    if (window_) input_->SetMouseSupported(true);
    if (window_) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        screen_->SetSize(w, h);
    }
    RefreshDisplay();
    RefreshTouchScreens();
}

// A negative index means SDL could not tell the window's display, and the earlier values are kept.
// A failed DPI query is different: it stores 0. The value used is the diagonal DPI.
void SdlInputBridge::RefreshDisplay() {
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0) return;
    float ddpi = 0.0f;
    screen_->SetDpi(SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 ? ddpi : 0.0f);
    screen_->SetDisplayOrientation(OrientationFromSdl(SDL_GetDisplayOrientation(display)));
}

// Can only turn touch support on, so it may be called again at any time without losing an earlier
// yes.
void SdlInputBridge::RefreshTouchScreens() {
    bool any = false;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        const SDL_TouchID id = SDL_GetTouchDevice(i);
        any = any ||
              (id != SDL_MOUSE_TOUCHID && SDL_GetTouchDeviceType(id) == SDL_TOUCH_DEVICE_DIRECT);
    }
    // Keep a yes once a finger has touched the screen: SDL lists some devices only then.
    if (any) input_->SetTouchSupported(true);
}

// Falls back to the attached window when the event names none or names one that SDL no longer
// knows. The result can be null, which the callers check.
SDL_Window* SdlInputBridge::WindowFor(Uint32 windowID) const {
    if (windowID != 0)
        if (SDL_Window* w = SDL_GetWindowFromID(windowID)) return w;
    return window_;
}

// SDL gives finger positions as fractions of the window: x 0.5 in a window 1080 pixels wide
// becomes 540. With no window to ask, the last known screen size is used.
glm::vec2 SdlInputBridge::FingerPixels(Uint32 windowID, float x, float y) const {
    int w = screen_->Width(), h = screen_->Height();
    if (SDL_Window* window = WindowFor(windowID)) SDL_GetWindowSizeInPixels(window, &w, &h);
    return {x * static_cast<float>(w), y * static_cast<float>(h)};
}

// SDL reports the mouse in window points; on a high-density display a point is several pixels.
glm::vec2 SdlInputBridge::MousePixels(Uint32 windowID, int x, int y) const {
    // Stays 1 without a window, so points then count as pixels.
    glm::vec2 scale(1.0f);
    if (SDL_Window* window = WindowFor(windowID)) {
        int pw = 0, ph = 0, w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        SDL_GetWindowSize(window, &w, &h);
        // For a window of 1280 points on 2560 pixels the scale is 2, and x 100 becomes 200. The
        // check keeps a window of no size from dividing by zero.
        if (w > 0 && h > 0) scale = {static_cast<float>(pw) / w, static_cast<float>(ph) / h};
    }
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
}

// Releases that happen while something else has the focus may not arrive here, so held keys and
// touches are ended now instead of staying down. Touches end as cancelled, not as lifted.
void SdlInputBridge::LoseFocus() {
    input_->CancelAllTouches();
    input_->ReleaseAllKeys();
}

// Returns true for key, mouse, finger and sensor events, even those it chooses to ignore, and
// false for window, display, app and unknown events, even those it has acted on.
bool SdlInputBridge::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return HandleKey(event);
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;  // made up from a touch
            input_->MoveMouse(MousePixels(event.motion.windowID, event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleMouseButton(event);
        case SDL_MOUSEWHEEL:
            return HandleMouseWheel(event.wheel);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return HandleFinger(event);
        case SDL_SENSORUPDATE:
            return true;  // read by the accelerometer source at frame start
        case SDL_WINDOWEVENT:
            return HandleWindowEvent(event.window);
        case SDL_DISPLAYEVENT:
            if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION)
                screen_->SetDisplayOrientation(
                    OrientationFromSdl(static_cast<SDL_DisplayOrientation>(event.display.data1)));
            return false;
        // Handled like a lost focus, because the app may be suspended before further events come.
        case SDL_APP_WILLENTERBACKGROUND:
            LoseFocus();
            return false;
        default:
            return false;
    }
}

bool SdlInputBridge::HandleKey(const SDL_Event& event) {
    const Key key = KeyFromScancode(event.key.keysym.scancode);
    // Repeats are dropped so that a held key stays a single press.
    if (key == Key::None || event.key.repeat) return true;
    if (event.type == SDL_KEYDOWN)
        input_->PressKey(key);
    else
        input_->ReleaseKey(key);
    return true;
}

bool SdlInputBridge::HandleMouseButton(const SDL_Event& event) {
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID) return true;
    // Count serves as the mark for no match, so extra buttons such as the side ones are taken in
    // without effect.
    MouseButton button = MouseButton::Count;
    if (b.button == SDL_BUTTON_LEFT) button = MouseButton::Left;
    if (b.button == SDL_BUTTON_RIGHT) button = MouseButton::Right;
    if (b.button == SDL_BUTTON_MIDDLE) button = MouseButton::Middle;
    if (button == MouseButton::Count) return true;
    const glm::vec2 at = MousePixels(b.windowID, b.x, b.y);
    if (event.type == SDL_MOUSEBUTTONDOWN)
        input_->PressMouseButton(button, at);
    else
        input_->ReleaseMouseButton(button, at);
    return true;
}

bool SdlInputBridge::HandleMouseWheel(const SDL_MouseWheelEvent& w) {
    if (w.which == SDL_TOUCH_MOUSEID) return true;
    // The precise value can hold parts of a notch, such as 0.25 from a touchpad; when it is zero
    // the whole-notch value is used.
    float notches = w.preciseY != 0.0f ? w.preciseY : static_cast<float>(w.y);
    // A flipped wheel reports its values reversed, so -1 is turned back into 1.
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    input_->ScrollMouse(notches);
    return true;
}

// Device and finger ids are passed on together, so fingers on two devices can be told apart.
bool SdlInputBridge::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    if (!IsScreenTouch(f.touchId)) return true;
    // A finger proves that there is a touch screen, even one RefreshTouchScreens did not find in
    // SDL's list.
    input_->SetTouchSupported(true);
    const glm::vec2 at = FingerPixels(f.windowID, f.x, f.y);
    // HandleEvent sends only the three finger events here, so the last branch is the finger being
    // lifted.
    if (event.type == SDL_FINGERDOWN)
        input_->PressFinger(f.touchId, f.fingerId, at);
    else if (event.type == SDL_FINGERMOTION)
        input_->MoveFinger(f.touchId, f.fingerId, at);
    else
        input_->ReleaseFinger(f.touchId, f.fingerId, at);
    return true;
}

bool SdlInputBridge::HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The event's own numbers are in window points and serve only if no window can be
            // found to ask for its pixels.
            int w = window.data1, h = window.data2;
            if (SDL_Window* sdlWindow = WindowFor(window.windowID))
                SDL_GetWindowSizeInPixels(sdlWindow, &w, &h);
            screen_->SetSize(w, h);
            break;
        }
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // Another display can have another DPI and orientation.
            RefreshDisplay();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LoseFocus();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input_->SetMousePresent(false);
            break;
        default:
            break;
    }
    return false;
}

// A device lying flat with its screen up reads about (0, 0, 9.81) in SDL, which becomes (0, 0,
// -1): one g pulling into the screen. The result is then turned from the device's axes to those of
// the screen as it is held.
glm::vec3 SdlInputBridge::AccelerationFromSdl(const float m[3], ScreenOrientation orientation) {
    // SDL measures the push that holds the device up; the game reads where gravity pulls.
    const glm::vec3 device = -glm::vec3(m[0], m[1], m[2]) / SDL_STANDARD_GRAVITY;
    return ToScreenAxes(device, orientation);
}

// SDL's plain landscape is LandscapeLeft here and its flipped one LandscapeRight;
// AccelerationFromSdl relies on the same naming through the screen's orientation.
ScreenOrientation SdlInputBridge::OrientationFromSdl(SDL_DisplayOrientation orientation) {
    switch (orientation) {
        case SDL_ORIENTATION_LANDSCAPE:
            return ScreenOrientation::LandscapeLeft;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return ScreenOrientation::LandscapeRight;
        case SDL_ORIENTATION_PORTRAIT:
            return ScreenOrientation::Portrait;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return ScreenOrientation::PortraitUpsideDown;
        default:
            return ScreenOrientation::Unknown;
    }
}

// Works from a key's place on the keyboard, not the letter printed on it, so on a French layout
// the key marked A gives Q. The ranges need Key to list its letters, digits 1 to 9 and F1 to F12
// without gaps and in SDL's order: SDL_SCANCODE_C is 2 past A and becomes Key::A + 2.
Key SdlInputBridge::KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // SDL places 0 after 9, outside the range handled above.
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        // Android's back button arrives as this key because the constructor sets the hint that
        // traps it.
        case SDL_SCANCODE_AC_BACK:
            return Key::Back;
        // HandleKey takes None as a key the game does not know and drops it.
        default:
            return Key::None;
    }
}

}  // namespace furrow
