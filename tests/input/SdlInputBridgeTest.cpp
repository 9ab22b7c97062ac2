/*
 * Feeds hand-built SDL events to the bridge and checks what the game-side input and screen systems
 * report. In the fixture tests an event goes through Send, which passes it to HandleEvent and
 * keeps the returned bool; Frame then steps the world, and touches, keys and axes are read after
 * that step. Screen size and orientation are read straight after the event, with no step between.
 * The last two tests do without the fixture: one calls a static conversion with plain numbers, the
 * other opens a window on SDL's dummy video driver.
 */
#include <gtest/gtest.h>

#include "platform/backend/sdl_input/SdlInputBridge.h"
#include "platform/device/DeviceInfo.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

namespace furrow::test {
namespace {

// Events as SDL's event loop hands them over; no window needed.
SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Finger x and y are fractions of the window from 0 to 1, as SDL reports them, not pixels. The
// helper sets no windowID, so the fixture tests rely on the size the bridge assumes or was last
// told.
SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// Only the scancode is filled in, not the keycode, so a bridge that read the layout-dependent
// keycode would fail these tests. A nonzero repeat marks an event made by holding the key down.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}
// SDL reports a wheel turn twice, as whole notches in y and as a fraction in preciseY. Both are
// parameters so that a test can make them disagree.
SDL_Event Wheel(Uint32 which, int y, float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = y;
    e.wheel.preciseY = preciseY;
    e.wheel.direction = direction;
    return e;
}

// Must differ from SDL_TOUCH_MOUSEID, the id SDL puts on mouse events it makes up from touches.
constexpr Uint32 kRealMouse = 0;
// Must differ from SDL_MOUSE_TOUCHID, the device id SDL uses for touches made up from the mouse.
constexpr SDL_TouchID kScreen = 42;

class SdlInputBridgeTest : public ::testing::Test {
public:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void Send(const SDL_Event& e) { handled.push_back(bridge.HandleEvent(e)); }
    void Frame() { world.Step(0.02f); }

    // Members are built in this order, and it matters: input and screen dereference systems that
    // are looked up in the world after the bridge has been constructed on it. Declaring them above
    // the bridge would look the systems up too early.
    World world;
    SdlInputBridge bridge{world};
    Input& input = *world.GetSystem<Input>();
    Screen& screen = *world.GetSystem<Screen>();
    std::vector<bool> handled;
};

TEST_F(SdlInputBridgeTest, AddsTheSystemsAndFillsInTheDevice) {
    ASSERT_NE(world.GetSystem<Input>(), nullptr);
    ASSERT_NE(world.GetSystem<Screen>(), nullptr);
    ASSERT_NE(world.GetSystem<DeviceInfo>(), nullptr);
    EXPECT_GT(world.GetSystem<DeviceInfo>()->SystemMemoryMb(), 0);
    EXPECT_GT(world.GetSystem<DeviceInfo>()->ProcessorCount(), 0);
    EXPECT_FALSE(input.TouchSupported()) << "no touch screen here";
    EXPECT_TRUE(input.AccelerometerAvailable());
    // Which source is in place depends on the machine running the test, so the key-tilt source is
    // only demanded where no sensor was found.
    if (!bridge.HasAccelerometerSensor()) {
        EXPECT_NE(dynamic_cast<KeyTiltAccelerometer*>(input.GetAccelerometerSource()), nullptr)
            << "without a sensor the keys tilt";
    }
}

TEST_F(SdlInputBridgeTest, RealMousePressBecomesATouch) {
    Send(MouseMotion(kRealMouse, 100, 200));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, kRealMouse, 100, 200));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(100, 200));
    EXPECT_TRUE(input.GetTouch(0).fromMouse);
    Send(MouseMotion(kRealMouse, 110, 200));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    Send(MouseButton(SDL_MOUSEBUTTONUP, kRealMouse, 110, 200));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // One result for each of the four Sends, so this checks their number as well as that the
    // bridge claimed every mouse event.
    EXPECT_EQ(handled, std::vector<bool>(4, true));
}

TEST_F(SdlInputBridgeTest, ATapOnTheTouchScreenIsOneTouch) {
    // What SDL delivers for one tap: the finger, and a mouse copy of it.
    Send(Finger(SDL_FINGERDOWN, kScreen, 3, 0.5f, 0.25f));
    Send(MouseMotion(SDL_TOUCH_MOUSEID, 640, 180));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 640, 180));
    Send(Wheel(SDL_TOUCH_MOUSEID, 1, 1.0f));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_FALSE(input.GetTouch(0).fromMouse);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(640, 180)) << "1280x720 without a window";
    // The full qualification tells the enum apart from the event helper of the same name above.
    EXPECT_FALSE(input.GetMouseButton(::furrow::MouseButton::Left));
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
    // Support is learnt from events: it reads false in a fresh fixture and true once a finger from
    // a real touch device has arrived.
    EXPECT_TRUE(input.TouchSupported());

    Send(Finger(SDL_FINGERUP, kScreen, 3, 0.5f, 0.25f));
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 640, 180));
    Frame();
    // A lifted finger stays in the list for the frame that reports Ended, so the count is still 1
    // here.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputBridgeTest, SdlsOwnMouseTouchesAreDropped) {
    // Both events describe one press: 0.1 of 1280x720 is (128, 72), the pixel the button event
    // carries. The finger is recognised by its device id and dropped, and it must not turn touch
    // support on either.
    Send(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, kRealMouse, 128, 72));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1) << "the mouse is one finger, not two";
    EXPECT_TRUE(input.GetTouch(0).fromMouse);
    EXPECT_FALSE(input.TouchSupported());
}

TEST_F(SdlInputBridgeTest, TwoFingersAndACancelOnFocusLoss) {
    Send(Finger(SDL_FINGERDOWN, kScreen, 10, 0.0f, 0.0f));
    Send(Finger(SDL_FINGERDOWN, kScreen, 11, 1.0f, 1.0f));
    Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    // Ids are handed out from small numbers, not copied from SDL: SDL's finger 11 is reported as
    // 1.
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).position, glm::vec2(1280, 720));
    EXPECT_TRUE(input.GetKey(Key::W));

    // No finger-up or key-up is sent before this, so the focus event alone has to cancel both
    // touches and release W.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(focus);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(input.GetKey(Key::W)) << "no key stays held behind another window";
    EXPECT_FALSE(handled.back()) << "window events are the caller's too";
}

TEST_F(SdlInputBridgeTest, KeysByScancodeWithoutRepeats) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    // The digits are tested at 1 and 0 because SDL places 0 after 9. Keypad Enter shares a key
    // with the main Enter, and a scancode without a counterpart, here Caps Lock, gives None.
    const Case cases[] = {
        {SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},      {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_P, Key::P},
        {SDL_SCANCODE_F12, Key::F12},       {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_AC_BACK, Key::Back},  {SDL_SCANCODE_CAPSLOCK, Key::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlInputBridge::KeyFromScancode(c.scancode), c.key) << KeyName(c.key);

    Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    Frame();
    EXPECT_TRUE(input.PausePressed());
    // The repeat must not count as a press, yet it must not release the key either; both are
    // checked after the same frame.
    Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1));
    Frame();
    EXPECT_FALSE(input.PausePressed()) << "a held key's repeats are no new press";
    EXPECT_TRUE(input.GetKey(Key::Escape));
    Send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    Frame();
    EXPECT_TRUE(input.GetKeyUp(Key::Escape));
}

TEST_F(SdlInputBridgeTest, WheelNotchesBecomeTheScrollAxis) {
    struct Case {
        SDL_Event event;
        float axis;
    };
    // One notch is worth 0.1. The precise value wins when it is nonzero (0.5 gives 0.05 although y
    // is 0), otherwise y is used, and a flipped direction changes the sign.
    const Case cases[] = {
        {Wheel(kRealMouse, 1, 1.0f), 0.1f},
        {Wheel(kRealMouse, -2, -2.0f), -0.2f},
        {Wheel(kRealMouse, 0, 0.5f), 0.05f},                          // a smooth touchpad scroll
        {Wheel(kRealMouse, 1, 0.0f), 0.1f},                           // no precise value
        {Wheel(kRealMouse, 1, 1.0f, SDL_MOUSEWHEEL_FLIPPED), -0.1f},  // "natural" scrolling
    };
    // All cases share one bridge, so scroll left over from the previous frame would show: the
    // second case would read 0.1 - 0.2 = -0.1 instead of -0.2.
    for (const Case& c : cases) {
        Send(c.event);
        Frame();
        EXPECT_NEAR(input.GetAxis("Mouse ScrollWheel"), c.axis, 1e-6f);
    }
}

TEST_F(SdlInputBridgeTest, WindowAndDisplayEventsReachTheScreen) {
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 800;
    resize.window.data2 = 1200;
    Send(resize);
    EXPECT_EQ(screen.Width(), 800);
    EXPECT_EQ(screen.Height(), 1200);
    // Portrait follows from the size alone, as 1200 is taller than 800 is wide.
    EXPECT_EQ(screen.Orientation(), ScreenOrientation::Portrait);

    SDL_Event turn{};
    turn.type = SDL_DISPLAYEVENT;
    turn.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    turn.display.data1 = SDL_ORIENTATION_PORTRAIT_FLIPPED;
    Send(turn);
    EXPECT_EQ(screen.Orientation(), ScreenOrientation::PortraitUpsideDown);

    // Fingers are measured against the new size.
    Send(Finger(SDL_FINGERDOWN, kScreen, 1, 0.5f, 0.5f));
    Frame();
    // Half of 800 and half of 1200. The turn to upside-down portrait leaves width and height as
    // they were.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(400, 600));
}

TEST(SdlInputBridge, SensorReadingsBecomeGravityOnTheScreensAxes) {
    struct Case {
        float sdl[3];
        ScreenOrientation orientation;
        glm::vec3 expected;
    };
    // At rest SDL's sensor reads +g along the axis pointing up, while the expected vector points
    // down in units of g, hence the division and the sign change. In LandscapeLeft the axes also
    // swap: x comes from +y and y from -x, so (0, 0.5g, 0.866g) becomes (0.5, 0, -0.866).
    const float g = SDL_STANDARD_GRAVITY;
    const Case cases[] = {
        {{0, 0, g}, ScreenOrientation::Portrait, {0, 0, -1}},  // flat on a table, face up
        {{0, g, 0}, ScreenOrientation::Portrait, {0, -1, 0}},  // upright
        // upright in landscape, right edge up: the screen's bottom is still down
        {{g, 0, 0}, ScreenOrientation::LandscapeLeft, {0, -1, 0}},
        {{-g, 0, 0}, ScreenOrientation::LandscapeRight, {0, -1, 0}},
        // lying flat in landscape and tipped to the right: x grows, the game steers right
        {{0, 0.5f * g, 0.866f * g}, ScreenOrientation::LandscapeLeft, {0.5f, 0, -0.866f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = SdlInputBridge::AccelerationFromSdl(c.sdl, c.orientation);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

// A real (dummy-driver) window: pixel sizes, and the screen saver as the game asks.
TEST(SdlInputBridgeWindow, MeasuresInWindowPixelsAndKeepsTheDisplayAwake) {
    Log::SetEchoToStderr(false);
    // The hint has to come before SDL_Init, which is where the video driver is chosen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner scope destroys the bridge and the world before SDL_Quit runs.
        World world;
        SdlInputBridge bridge(world);
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        bridge.AttachWindow(window);
        Screen& screen = *world.GetSystem<Screen>();
        EXPECT_EQ(screen.Width(), 640);
        EXPECT_EQ(screen.Height(), 480);

        SDL_Event e = Finger(SDL_FINGERDOWN, kScreen, 1, 0.25f, 0.5f);
        // Ties the finger to the attached window, whose size then scales it: 0.25 * 640 = 160 and
        // 0.5 * 480 = 240.
        e.tfinger.windowID = SDL_GetWindowID(window);
        bridge.HandleEvent(e);
        world.Step(0.02f);
        EXPECT_EQ(world.GetSystem<Input>()->GetTouch(0).position, glm::vec2(160, 240));

        // The setting reaches SDL within the call, with no world step needed. SDL keeps the screen
        // saver off by default, so the later true shows that SystemSetting switches it on.
        screen.SetSleepTimeout(SleepTimeout::NeverSleep);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        screen.SetSleepTimeout(SleepTimeout::SystemSetting);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace furrow::test
