/*
 * Turns browser events and browser facts into calls on the world's Input, Screen and DeviceInfo.
 * The constructor finds or adds those systems, fills in the device facts and registers HTML5
 * callbacks that carry the bridge's address; the free callbacks cast it back and call the matching
 * member. Positions arrive in CSS pixels and are scaled to canvas pixels by the WebCanvas's ratio.
 * WebEvents runs Refresh, which brings canvas, Screen size and density into step. The canvas must
 * be open before the bridge is built and must outlive it.
 */
#include "platform/backend/web/WebInputBridge.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/web/WebCanvas.h"
#include "platform/device/DeviceInfo.h"
#include "platform/engine/Log.h"
#include "platform/input/Accelerometer.h"
#include "platform/input/Input.h"

namespace furrow {

// ---------------------------------------------------------------- what only JavaScript can ask

// clang-format off
EM_JS(int, furrow_web_device_memory_mb, (), {
    // Chrome's rounded figure (0.25 to 8 GB); other browsers keep it to themselves.
    return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1024) : 0;
});
EM_JS(int, furrow_web_processor_count, (), {
    return navigator.hardwareConcurrency || 0;
});
// stringToNewUTF8 allocates the result on the C heap, so the caller owns it and must free it, as
// the constructor does.
EM_JS(char*, furrow_web_operating_system, (), {
    var data = navigator.userAgentData;
    var text = (data && data.platform ? data.platform + (data.mobile ? " (mobile), " : ", ") : "") +
               navigator.userAgent;
    return stringToNewUTF8(text);
});
// The highest quality level worth starting with: 0 on a software renderer, 1 on a phone-sized
// touch screen, else 2. The settings take it on a first run where the memory is hidden.
EM_JS(int, furrow_web_graphics_ceiling, (), {
    var renderer = "";
    try {
        // GLctx is Emscripten's current WebGL context, so WebCanvas::Open must have run first.
        // Without a context or the extension the name stays empty, and the screen test below
        // decides.
        var gl = typeof GLctx !== "undefined" ? GLctx : null;
        var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        renderer = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "");
    } catch (e) {}
    if (/swiftshader|llvmpipe|softpipe|software/i.test(renderer)) return 0;
    var phone = matchMedia("(pointer: coarse)").matches && Math.max(screen.width, screen.height) <= 1024;
    return phone ? 1 : 2;
});
EM_JS(int, furrow_web_touch_screen, (), {
    return (navigator.maxTouchPoints || 0) > 0 || "ontouchstart" in window ? 1 : 0;
});
EM_JS(int, furrow_web_screen_pixels, (int height), {
    var ratio = window.devicePixelRatio || 1;
    return Math.round((height ? screen.height : screen.width) * ratio);
});
EM_JS(int, furrow_web_orientation_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle === "number")
        return screen.orientation.angle;
    return typeof window.orientation === "number" ? window.orientation : 0;
});
// A phone on its side, at angle 90 with a screen of 844 by 390, is neither at a half-turn angle
// nor tall; the two answers agree, so it counts as a portrait device.
EM_JS(int, furrow_web_portrait_natural, (), {
    // The device is a portrait one when its screen is taller than wide at angle 0.
    var angle = screen.orientation ? screen.orientation.angle : (window.orientation || 0);
    var tall = screen.height >= screen.width;
    return (angle % 180 === 0) === tall ? 1 : 0;
});
// Writes left and top as two doubles, so out must have room for both; the shift by 3 turns the
// byte address into an index of 8-byte elements. The origin is relative to the viewport, as
// clientX and clientY are.
EM_JS(void, furrow_web_canvas_origin, (double* out), {
    var canvas = document.getElementById("canvas");
    var r = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
});
EM_JS(int, furrow_web_open_url, (const char* url), {
    // A new tab that cannot reach back into the game's page.
    var opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return opened === null ? 0 : 1;
});
EM_JS(void, furrow_web_lock_orientation, (const char* kind), {
    // Browsers grant the lock only to a full-screen page (or an installed one); elsewhere the
    // page's own hint asks the player to turn the phone.
    var wanted = UTF8ToString(kind);
    document.documentElement.dataset.orientation = wanted;
    if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock(wanted).catch(function() {});
});
EM_JS(void, furrow_web_keep_awake, (int awake), {
    if (!navigator.wakeLock) return;
    if (!awake) {
        if (Module.furrowWakeLock) Module.furrowWakeLock.release();
        Module.furrowWakeLock = null;
        return;
    }
    navigator.wakeLock.request("screen").then(function(lock) { Module.furrowWakeLock = lock; })
        .catch(function() {});
});
EM_JS(void, furrow_web_pause_sound, (int paused), {
    // Emscripten's OpenAL plays through Web Audio contexts, one per device context.
    // While paused a touch must not start it again (the page's pre.js starts it on gestures).
    Module.furrowSoundPaused = !!paused;
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var context = AL.contexts[id];
        if (!context || !context.audioCtx) continue;
        if (paused) context.audioCtx.suspend(); else context.audioCtx.resume();
    }
});
EM_JS(int, furrow_web_connection, (), {
    // 0 offline, 1 mobile data, 2 anything else (the type is Chrome's only).
    if (!navigator.onLine) return 0;
    var c = navigator.connection;
    return c && c.type === "cellular" ? 1 : 2;
});
// clang-format on

namespace {

// The browser does not say which touch device a finger is on, so all fingers share this id and are
// told apart by their touch identifier.
constexpr std::int64_t kTouchDevice = 1;
constexpr float kGravity = 9.80665f;  // m/s^2

// The device's motion sensor, read from the page's devicemotion events.
class WebAccelerometer : public AccelerometerSource {
public:
    WebAccelerometer(WebInputBridge& bridge, const Screen& screen)
        : bridge_(bridge), screen_(screen) {}
    // Takes the motion callback off, since it carries the bridge's address and would go on firing
    // after this source is gone.
    ~WebAccelerometer() override { SetEnabled(false); }

    void SetEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        if (enabled)
            emscripten_set_devicemotion_callback(&bridge_, EM_TRUE, OnMotion);
        else
            emscripten_set_devicemotion_callback(nullptr, EM_TRUE, nullptr);
        // Forgets the last reading, so that after switching on again Sample gives zero until a
        // fresh event comes, not an old tilt.
        if (!enabled) reading_.reset();
    }

    // Gives zero until the first reading. A reading of (0, 0, 9.80665) becomes (0, 0, -1) in g,
    // and ToScreenAxes then allows for how the screen is turned.
    glm::vec3 Sample(const Input&, float) override {
        if (!reading_) return glm::vec3(0.0f);
        // The sensor measures the push that holds the device up; the game reads where gravity
        // pulls.
        return ToScreenAxes(-*reading_ / kGravity, screen_.Orientation());
    }

    void Set(glm::vec3 includingGravity) { reading_ = includingGravity; }

private:
    // The callback gets the bridge, not this object, so a reading goes round through
    // WebInputBridge::OnMotion, which looks up the source Input holds now and calls Set on it.
    static EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
        static_cast<WebInputBridge*>(user)->OnMotion({e->accelerationIncludingGravityX,
                                                      e->accelerationIncludingGravityY,
                                                      e->accelerationIncludingGravityZ});
        return EM_FALSE;
    }

    WebInputBridge& bridge_;
    const Screen& screen_;
    bool enabled_ = false;
    std::optional<glm::vec3> reading_;
};

class WebScreenBackend : public ScreenBackend {
public:
    // Only NeverSleep asks for the wake lock; any other timeout asks for its release, and its
    // length is not passed on.
    void ApplySleepTimeout(int timeout) override {
        furrow_web_keep_awake(timeout == SleepTimeout::NeverSleep ? 1 : 0);
    }
    // Translates to the lock names of the Screen Orientation API. A value with no case of its own
    // keeps "landscape", which allows both landscape turns.
    void ApplyOrientation(ScreenOrientation requested) override {
        const char* kind = "landscape";
        switch (requested) {
            case ScreenOrientation::Portrait:
                kind = "portrait-primary";
                break;
            case ScreenOrientation::PortraitUpsideDown:
                kind = "portrait-secondary";
                break;
            case ScreenOrientation::LandscapeLeft:
                kind = "landscape-primary";
                break;
            case ScreenOrientation::LandscapeRight:
                kind = "landscape-secondary";
                break;
            case ScreenOrientation::AutoRotation:
                kind = "any";
                break;
            default:
                break;
        }
        furrow_web_lock_orientation(kind);
    }
};

// Finds the world's system of this type or adds a default-built one. The bridge keeps only a plain
// pointer, so it must not outlive the world.
template <class T>
T* SystemOf(World& world) {
    if (T* s = world.GetSystem<T>()) return s;
    return world.AddSystem(std::make_unique<T>());
}

WebInputBridge* Self(void* user) {
    return static_cast<WebInputBridge*>(user);
}

// The event can list fingers that stayed put as well as those that changed. Passing on only the
// changed ones keeps a second finger going down from pressing the first again.
EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
    WebInputBridge* bridge = Self(user);
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        bridge->OnTouchCancel();
        return EM_TRUE;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        bridge->OnTouch(type, t.identifier,
                        {static_cast<float>(t.targetX), static_cast<float>(t.targetY)});
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    // Page coordinates less the canvas's place: presses start on the canvas, but a drag may
    // end anywhere on the page.
    double origin[2] = {0.0, 0.0};
    furrow_web_canvas_origin(origin);
    const glm::vec2 at{static_cast<float>(e->clientX - origin[0]),
                       static_cast<float>(e->clientY - origin[1])};
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            Self(user)->OnMouseButton(true, e->button, at);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            Self(user)->OnMouseButton(false, e->button, at);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            Self(user)->OnMouseMove(at);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

// For example, a deltaY of 200 pixels gives -2 notches, and 3 lines or 1 page give -1. The minus
// makes scrolling away from the user positive.
EM_BOOL OnWheelEvent(int, const EmscriptenWheelEvent* e, void* user) {
    // Pixels, lines or pages; a notch is about 100 pixels or 3 lines. Down the page is towards
    // the user.
    const double perNotch = e->deltaMode == DOM_DELTA_PIXEL  ? 100.0
                            : e->deltaMode == DOM_DELTA_LINE ? 3.0
                                                             : 1.0;
    Self(user)->OnWheel(static_cast<float>(-e->deltaY / perNotch));
    return EM_TRUE;
}

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
    return Self(user)->OnKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code, e->repeat,
                             e->ctrlKey || e->metaKey || e->altKey)
               ? EM_TRUE
               : EM_FALSE;
}

EM_BOOL OnBlurEvent(int, const EmscriptenFocusEvent*, void* user) {
    Self(user)->OnFocusLost();
    return EM_FALSE;
}

EM_BOOL OnVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user)->OnVisibility(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnOrientationEvent(int, const EmscriptenOrientationChangeEvent*, void* user) {
    Self(user)->OnOrientation();
    return EM_FALSE;
}

constexpr const char* kCanvas = "#canvas";
const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;
const char* const kDocument = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

}  // namespace

WebInputBridge::WebInputBridge(World& world, WebCanvas& canvas) : canvas_(canvas) {
    WebEvents* events = world.GetSystem<WebEvents>();
    if (!events) events = world.AddSystem(std::make_unique<WebEvents>());
    // Runs Refresh whenever WebEvents gets its Input call, so a change of canvas size or pixel
    // ratio is caught without a resize event.
    events->AddListener([this] { Refresh(); });
    input_ = SystemOf<Input>(world);
    screen_ = SystemOf<Screen>(world);
    device_ = SystemOf<DeviceInfo>(world);
    screen_->SetBackend(std::make_unique<WebScreenBackend>());
    device_->SetUrlOpener([](const std::string& url) { return furrow_web_open_url(url.c_str()); });

    // What the browser tells; what it hides stays unknown (0), which the settings read as the
    // modest phone.
    DeviceFacts facts = device_->Facts();
    facts.systemMemoryMb = furrow_web_device_memory_mb();
    facts.processorCount = furrow_web_processor_count();
    facts.processorType = "unknown";
    facts.processorFrequencyMhz = 0;
    char* os = furrow_web_operating_system();
    facts.operatingSystem = os ? os : "unknown";
    std::free(os);
    facts.graphicsCeiling = furrow_web_graphics_ceiling();
    device_->SetFacts(std::move(facts));
    // A first answer from what the browser claims; OnTouch sets it to true as soon as a real touch
    // comes.
    input_->SetTouchSupported(furrow_web_touch_screen() != 0);
    input_->SetAccelerometerSource(std::make_unique<WebAccelerometer>(*this, *screen_));

    // Touches, presses and the wheel count only on the canvas, while releases, moves and keys are
    // heard on the window. A drag that leaves the canvas thus still ends with a release, and keys
    // arrive without the canvas having focus.
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouseEvent);
    emscripten_set_mouseup_callback(kWindow, this, EM_TRUE, OnMouseEvent);
    emscripten_set_mousemove_callback(kWindow, this, EM_TRUE, OnMouseEvent);
    emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, OnWheelEvent);
    emscripten_set_keydown_callback(kWindow, this, EM_TRUE, OnKeyEvent);
    emscripten_set_keyup_callback(kWindow, this, EM_TRUE, OnKeyEvent);
    emscripten_set_blur_callback(kWindow, this, EM_TRUE, OnBlurEvent);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibilityEvent);
    emscripten_set_orientationchange_callback(this, EM_TRUE, OnOrientationEvent);
    // Starts hidden_ from the page's real state, since OnVisibility ignores an event that repeats
    // it. For a page opened in a background tab, the first showing then counts as a change.
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        hidden_ = visibility.hidden;
    OnOrientation();
    Refresh();
}

// Each HTML5 callback set in the constructor is taken off with the same target and a null
// function, because the browser would otherwise call into a destroyed bridge. One added there
// needs its counterpart here.
WebInputBridge::~WebInputBridge() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(kWindow, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(kWindow, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(kWindow, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(kWindow, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(kWindow, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_orientationchange_callback(nullptr, EM_TRUE, nullptr);
    // The world's systems live on after the bridge, so Input gets a tilt source that does not
    // refer to it.
    input_->SetAccelerometerSource(std::make_unique<KeyTiltAccelerometer>());
    screen_->SetBackend(nullptr);
    device_->SetUrlOpener(nullptr);
    (void)kDocument;
}

void WebInputBridge::Refresh() {
    canvas_.Fit();
    const glm::ivec2 size = canvas_.DrawableSize();
    // Compares with the Screen instead of using Fit's result: WebCanvas::Open has already fitted
    // the canvas, so the first Fit here can return false while the Screen has yet to learn the
    // size.
    if (size.x != screen_->Width() || size.y != screen_->Height()) screen_->SetSize(size.x, size.y);
    // CSS pixels are 1/96 inch.
    screen_->SetDpi(96.0f * canvas_.PixelRatio());
}

// Only scales, so the point must already be relative to the canvas. At a ratio of 1.5, (100, 40)
// becomes (150, 60).
glm::vec2 WebInputBridge::Pixels(glm::vec2 css) const {
    return css * canvas_.PixelRatio();
}

void WebInputBridge::OnTouch(int type, std::int64_t id, glm::vec2 cssAt) {
    input_->SetTouchSupported(true);
    const glm::vec2 at = Pixels(cssAt);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        input_->PressFinger(kTouchDevice, id, at);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
        input_->MoveFinger(kTouchDevice, id, at);
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND)
        input_->ReleaseFinger(kTouchDevice, id, at);
}

void WebInputBridge::OnTouchCancel() {
    // The browser took the touches over (a system gesture); none of them may click.
    input_->CancelAllTouches();
}

void WebInputBridge::OnMouseButton(bool down, int button, glm::vec2 cssAt) {
    MouseButton b = MouseButton::Count;
    if (button == 0) b = MouseButton::Left;
    if (button == 1) b = MouseButton::Middle;
    if (button == 2) b = MouseButton::Right;
    // Count stands for no match here: a button other than 0, 1 or 2 leaves before Input is
    // changed.
    if (b == MouseButton::Count) return;
    input_->SetMousePresent(true);
    input_->SetMouseSupported(true);  // touches come without mouse events (see OnTouchEvent)
    if (down)
        input_->PressMouseButton(b, Pixels(cssAt));
    else
        input_->ReleaseMouseButton(b, Pixels(cssAt));
}

void WebInputBridge::OnMouseMove(glm::vec2 cssAt) {
    input_->SetMousePresent(true);
    input_->SetMouseSupported(true);
    input_->MoveMouse(Pixels(cssAt));
}

void WebInputBridge::OnWheel(float notches) {
    input_->ScrollMouse(notches);
}

// The result says whether to keep the page from acting on the key. With Ctrl, Alt or Meta held, a
// press such as Ctrl+R goes to the browser and not to Input. The release of a known key is still
// passed on, so a key pressed before the modifier does not stay down.
bool WebInputBridge::OnKey(bool down, std::string_view code, bool repeat, bool withCommandKey) {
    const Key key = KeyFromCode(code);
    if (key == Key::None) return false;
    // The browser's own shortcuts (reload, tabs, zoom) keep working.
    if (withCommandKey && down && key != Key::LeftControl && key != Key::RightControl &&
        key != Key::Q)
        return false;
    // A held key is pressed once in Input; its repeats are only swallowed, so the page does not
    // scroll meanwhile.
    if (repeat) return true;
    if (down)
        input_->PressKey(key);
    else
        input_->ReleaseKey(key);
    return true;  // no scrolling the page with the arrows or Space
}

// Without focus the page gets no key releases, so keys held at that moment would otherwise stay
// down.
void WebInputBridge::OnFocusLost() {
    input_->CancelAllTouches();
    input_->ReleaseAllKeys();
}

void WebInputBridge::OnVisibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) OnFocusLost();
    // Suspended explicitly, because Web Audio can go on playing in a hidden page.
    furrow_web_pause_sound(hidden ? 1 : 0);
    Log::Info(hidden ? "Page: hidden; the game is paused" : "Page: shown; the game goes on");
}

// The source may be of another kind; the cast then gives null and the reading is dropped.
void WebInputBridge::OnMotion(glm::vec3 includingGravity) {
    if (auto* sensor = dynamic_cast<WebAccelerometer*>(input_->GetAccelerometerSource()))
        sensor->Set(includingGravity);
}

void WebInputBridge::OnOrientation() {
    screen_->SetDisplayOrientation(
        OrientationFromAngle(furrow_web_orientation_angle(), furrow_web_portrait_natural() != 0));
}

ScreenOrientation WebInputBridge::OrientationFromAngle(int degrees, bool portraitNatural) {
    // C++ gives a negative remainder for a negative angle, hence the added turn: -90 becomes 270,
    // which is index 3, LandscapeRight on a portrait device.
    const int angle = ((degrees % 360) + 360) % 360;
    // Angles count anticlockwise turns of the content from the device's natural orientation.
    static constexpr ScreenOrientation kPortraitDevice[] = {
        ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft,
        ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeRight};
    static constexpr ScreenOrientation kLandscapeDevice[] = {
        ScreenOrientation::LandscapeLeft, ScreenOrientation::PortraitUpsideDown,
        ScreenOrientation::LandscapeRight, ScreenOrientation::Portrait};
    // Must come before the lookup: an angle of 45 would divide to index 0 and pass for the natural
    // orientation.
    if (angle % 90 != 0) return ScreenOrientation::Unknown;
    return (portraitNatural ? kPortraitDevice : kLandscapeDevice)[angle / 90];
}

// Codes name the place of a key, not its letter, so they do not change with the keyboard layout.
// Some are respelled for KeyFromName: KeyA becomes A and ArrowLeft becomes Left, while Digit1 and
// F5 go over unchanged.
Key WebInputBridge::KeyFromCode(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return KeyFromName(code.substr(3));
    if (code.starts_with("Arrow")) return KeyFromName(code.substr(5));
    // The test on the second character keeps codes such as Fn and FnLock out of the function keys.
    if (code.starts_with("Digit") || (code.size() >= 2 && code[0] == 'F' && code[1] != 'n'))
        return KeyFromName(code);
    if (code == "NumpadEnter") return Key::Enter;
    if (code == "BrowserBack") return Key::Back;
    // Moves the side to the front: ShiftLeft is looked up as LeftShift.
    for (const std::string_view side : {"Left", "Right"})
        for (const std::string_view mod : {"Shift", "Control", "Alt"})
            if (code.starts_with(mod) && code.substr(mod.size()) == side)
                return KeyFromName(std::string(side) + std::string(mod));
    if (code == "Space" || code == "Enter" || code == "Escape" || code == "Backspace" ||
        code == "Tab")
        return KeyFromName(code);
    return Key::None;
}

// Any online connection not known to be mobile counts as the local network, also where the browser
// hides the type.
Reachability WebInputBridge::BrowserReachability() {
    switch (furrow_web_connection()) {
        case 0:
            return Reachability::NotReachable;
        case 1:
            return Reachability::ViaCarrierData;
        default:
            return Reachability::ViaLocalAreaNetwork;
    }
}

// Through the listener the bridge adds, this is where Refresh gets its regular call.
void WebEvents::Input(World&) {
    for (auto& listener : listeners_) listener();
}

}  // namespace furrow
