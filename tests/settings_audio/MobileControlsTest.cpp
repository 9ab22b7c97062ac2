// The driving control schemes: what each shows, the input record it writes, the in-play cycle.
#include <gtest/gtest.h>

#include "frontend/FrontendRig.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "settings_audio/MobileControlButtons.h"

namespace furrow {
namespace {

using test::FrontendRig;

// Builds a canvas with the driving controls, wires them into a MobileControlButtons and gives the
// tests short ways to press and inspect them. The tests choose a scheme through the stored
// preference or OnChangeControlButton, send pointer events straight to the controls, step the
// rig's frames and then read the VehicleInputs record, the scheme in VehicleSettings or the layout
// string. The record, the settings and the preferences all belong to the rig's world and services,
// so each test makes its own rig first and the controls after it.
struct Controls {
    explicit Controls(FrontendRig& r, int stored = -1) : rig(r) {
        // The preference has to be written before the controls object is activated below, because
        // activation reads it. With -1 nothing is written, which is how a first start without a
        // stored choice is tested.
        if (stored >= 0) rig.Prefs().SetInt("Controls", stored);
        World& w = rig.world;
        canvas = w.CreateObject("Driving");
        canvas->AddComponent<Canvas>();
        auto place = [&](Object* o, glm::vec2 at) {
            auto* rt = o->AddComponent<RectTransform>();
            // Both anchors sit on the parent's corner at 0, 0, so a position is a plain offset
            // from there in canvas units and tests can work out the screen position from it.
            rt->anchorMin = rt->anchorMax = {0, 0};
            rt->anchoredPosition = at;
            rt->sizeDelta = {160, 160};
        };
        auto button = [&](const char* name, glm::vec2 at) {
            Object* o = w.CreateObject(name, canvas);
            place(o, at);
            o->AddComponent<UiImage>();
            return o->AddComponent<TouchButton>();
        };
        Object* o = w.CreateObject("Controls", canvas);
        // The object stays inactive while its references are filled in. Were it active, the scheme
        // would be applied at AddComponent, before there were any buttons to show, hide or move.
        o->SetActive(false);
        c = o->AddComponent<MobileControlButtons>();
        c->gasButton = button("Gas", {1700, 200});
        c->gradualGasButton = button("GradualGas", {1700, 400});
        c->brakeButton = button("Brake", {1500, 200});
        c->leftButton = button("Left", {200, 200});
        c->rightButton = button("Right", {400, 200});
        c->handbrakeButton = button("Handbrake", {1500, 400});
        c->NOSButton = button("Boost", {1300, 200});
        c->NOSButtonSteeringWheel = button("WheelBoost", {1300, 400});
        Object* wheel = w.CreateObject("Wheel", canvas);
        place(wheel, {300, 300});
        c->steeringWheel = wheel->AddComponent<SteeringWheel>();
        Object* stick = w.CreateObject("Stick", canvas);
        place(stick, {300, 300});
        c->joystick = stick->AddComponent<Joystick>();
        o->SetActive(true);  // created: the stored scheme is applied at once
    }

    // Which controls are shown, as "wheel stick left right boost wheelBoost": 1 shown.
    std::string Layout() const {
        std::string s;
        // ActiveSelf reads each object's own flag, so the string tells what the scheme switched.
        // For example, 100001 is the wheel with its own boost button, and 001110 is both arrows
        // with the arrows' boost.
        for (Object* o : {&c->steeringWheel->GetObject(), &c->joystick->GetObject(),
                          &c->leftButton->GetObject(), &c->rightButton->GetObject(),
                          &c->NOSButton->GetObject(), &c->NOSButtonSteeringWheel->GetObject()})
            s += o->ActiveSelf() ? '1' : '0';
        return s;
    }
    glm::vec2 BrakeAt() const {
        return c->brakeButton->GetObject().GetComponent<RectTransform>()->ScreenPosition();
    }
    glm::vec2 LeftAt() const {
        return c->leftButton->GetObject().GetComponent<RectTransform>()->ScreenPosition();
    }
    // Sends a press without a release, so the button stays held over the following frames. Each
    // button held at the same time needs its own pointer number.
    void Hold(const Ref<TouchButton>& b, int pointer) { b->OnPointerDown({pointer, {}, {}, {}}); }
    // A button by its object's name, shown or not.
    Ref<TouchButton> Button(const std::string& name) const {
        for (const Ref<TouchButton>* b :
             {&c->gasButton, &c->gradualGasButton, &c->brakeButton, &c->leftButton, &c->rightButton,
              &c->handbrakeButton, &c->NOSButton, &c->NOSButtonSteeringWheel})
            if ((*b)->GetObject().Name() == name) return *b;
        // ADD_FAILURE marks the test as failed but lets it run on, so a valid button still has to
        // be returned; the gas button serves for that.
        ADD_FAILURE() << "no button " << name;
        return c->gasButton;
    }
    const VehicleInputs& Record() const { return VehicleInputs::Of(rig.world); }
    MobileController Scheme() const { return VehicleSettings::Of(rig.world).mobileController; }

    // A reference, not a copy: the rig must be declared before the Controls and outlive it.
    FrontendRig& rig;
    Object* canvas = nullptr;
    MobileControlButtons* c = nullptr;
};

struct SchemeCase {
    int stored;
    MobileController package;
    const char* layout;  // wheel stick left right boost wheelBoost
    bool brakeOnLeft;
};

class Schemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(Schemes, TheStoredSchemeShowsItsControlsFromTheFirstFrame) {
    const SchemeCase& s = GetParam();
    FrontendRig rig;
    Controls k(rig, s.stored);
    rig.Frames(2);
    EXPECT_EQ(k.Scheme(), s.package);
    EXPECT_EQ(k.Layout(), s.layout);
    // The left arrow is hidden in tilt but keeps its position, so the two screen positions can be
    // compared for equality.
    if (s.brakeOnLeft)
        EXPECT_EQ(k.BrakeAt(), k.LeftAt()) << "the brake takes the hidden left arrow's place";
    else
        EXPECT_NE(k.BrakeAt(), k.LeftAt());
    // Both the manager's flag and the accelerometer itself are checked, so a scheme that left the
    // sensor running outside tilt would fail here.
    EXPECT_EQ(VehicleInputManager::Of(rig.world).gyroUsed, s.package == MobileController::Gyro);
    EXPECT_EQ(rig.input->AccelerometerEnabled(), s.package == MobileController::Gyro);
}

// The last row stores nothing and must match the row for 0, which makes touch the default. No row
// has a boosting vehicle, so both boost digits stay 0.
INSTANTIATE_TEST_SUITE_P(
    Stored, Schemes,
    ::testing::Values(SchemeCase{0, MobileController::TouchScreen, "001100", false},
                      SchemeCase{1, MobileController::SteeringWheel, "100000", false},
                      SchemeCase{2, MobileController::Gyro, "000000", true},
                      SchemeCase{3, MobileController::Joystick, "010000", false},
                      SchemeCase{-1, MobileController::TouchScreen, "001100", false}));

struct InputCase {
    int scheme;
    std::vector<const char*> held;
    VehicleInputs expected;
    bool boostingVehicle = false;  // shows the boost button
};

class InputPass : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputPass, HeldControlsMakeTheRecord) {
    const InputCase& t = GetParam();
    FrontendRig rig;
    Controls k(rig, t.scheme);
    // The vehicle must exist before the two frames below, since the boost button is shown in
    // response to it during a frame. A press sent before that would land on a hidden button.
    if (t.boostingVehicle) {
        Object* o = rig.world.CreateObject("Tractor");
        o->AddComponent<RigidBody>();
        o->AddComponent<VehicleController>()->useBoost = true;
    }
    rig.Frames(2);
    int pointer = 1;
    for (const char* name : t.held) k.Hold(k.Button(name), pointer++);
    rig.Frames(1);
    EXPECT_EQ(k.Record(), t.expected);
}

// The arguments run throttle, brake, steer, handbrake, boost. Fields not set here keep their
// defaults, and the tests compare whole records, so an unexpected value elsewhere fails too.
VehicleInputs Record(float throttle, float brake, float steer, float handbrake, float boost) {
    VehicleInputs r;
    r.throttle = throttle;
    r.brake = brake;
    r.steer = steer;
    r.handbrake = handbrake;
    r.boost = boost;
    return r;
}

// Left and right together cancel to steer 0, and boost alone also gives full throttle. The rows
// with a held button and an all-zero record press a control that the scheme hides: the boost
// without a boosting vehicle, the left arrow under the wheel, the gradual gas while the plain one
// is in use. A hidden button must add nothing even though it received the press.
INSTANTIATE_TEST_SUITE_P(
    Held, InputPass,
    ::testing::Values(InputCase{0, {}, Record(0, 0, 0, 0, 0)},
                      InputCase{0, {"Left", "Right"}, Record(0, 0, 0, 0, 0)},
                      InputCase{0, {"Right", "Brake"}, Record(0, 1, 1, 0, 0)},
                      InputCase{0, {"Gas", "Boost"}, Record(1, 0, 0, 0, 1), true},
                      InputCase{0, {"Boost"}, Record(1, 0, 0, 0, 1), true},
                      InputCase{0, {"Boost"}, Record(0, 0, 0, 0, 0), false},
                      InputCase{0, {"Handbrake", "Gas"}, Record(1, 0, 0, 1, 0)},
                      InputCase{1, {}, Record(0, 0, 0, 0, 0)},
                      InputCase{1, {"Left"}, Record(0, 0, 0, 0, 0)},
                      InputCase{1, {"GradualGas"}, Record(0, 0, 0, 0, 0)}));

// The tilt follows the device with the same lag at every frame rate: a slow phone's steer is
// where a fast one's is after the same time.
TEST(MobileControls, TiltLagsAlikeAtEveryFrameRate) {
    float after[3] = {};
    const float rates[3] = {1.0f / 60.0f, 0.1f, 0.2f};
    for (int r = 0; r < 3; ++r) {
        FrontendRig rig;
        Controls k(rig, 2);
        rig.input->SetAccelerationOverride(glm::vec3(0.3f, 0, -0.95f));
        // Each rate covers the same 0.4 s: 24, 4 and 2 frames. Rounding matters because a quotient
        // just under a whole number would lose a frame if it were cut off.
        const int frames = static_cast<int>(std::lround(0.4f / rates[r]));
        for (int i = 0; i < frames; ++i) rig.Frames(1, rates[r]);
        after[r] = k.c->gyroInput;
    }
    // The tilt heads for 0.3 * 2.5 = 0.75. The lower bound shows that it has moved most of the way
    // after 0.4 s, the upper one that it has not arrived yet.
    EXPECT_GT(after[0], 0.5f);
    EXPECT_LT(after[0], 0.74f) << "no lag at all";
    EXPECT_NEAR(after[1], after[0], 0.01f);
    EXPECT_NEAR(after[2], after[0], 0.01f);
}

// The stick steers and drives at once (up: throttle, down: brake): what one finger, or a
// mouse, can do; hidden in another scheme, it gives nothing.
TEST(MobileControls, TheJoystickSteersAndDrivesAtOnce) {
    FrontendRig rig;
    Controls k(rig, 3);
    rig.Frames(2);
    Joystick& stick = *k.c->joystick;
    auto push = [&](glm::vec2 by) {
        // The press point is 0, 0 and the pointer ends at the given offset. The stick gets the
        // same order of calls as a real drag: down, begin, drag.
        const PointerEvent e{1, by, by, glm::vec2(0.0f)};
        stick.OnPointerDown(e);
        stick.OnBeginDrag(e);
        stick.OnDrag(e);
        rig.Frames(1);
    };
    push({0.0f, 1000.0f});
    EXPECT_EQ(k.Record(), Record(1, 0, 0, 0, 0));
    // The push goes far past the stick's reach on a diagonal, so the result is cut to length 1 and
    // each axis gives 1 / sqrt(2) = 0.7071. Cutting each axis separately would give 1 and 1.
    push({1000.0f, -1000.0f});
    const VehicleInputs r = k.Record();
    EXPECT_FLOAT_EQ(r.throttle, 0.0f);
    EXPECT_NEAR(r.brake, 0.7071f, 1e-3f);
    EXPECT_NEAR(r.steer, 0.7071f, 1e-3f);
    k.c->OnChangeControlButton(1);
    push({0.0f, 1000.0f});
    EXPECT_EQ(k.Record(), Record(0, 0, 0, 0, 0));
}

// The level starts in tilt, which moves the brake before the first frame; leaving tilt for any
// other layout clears it and brings the brake back to its own place.
TEST(MobileControls, TheTiltLagsAndLeavingItClearsItAndBringsTheBrakeBack) {
    for (int to : {1, 0, 3}) {
        SCOPED_TRACE("tilt to scheme " + std::to_string(to));
        FrontendRig rig;
        Controls k(rig, 2);
        rig.input->SetAccelerationOverride(glm::vec3(0.3f, 0, -0.95f));
        // Canvas units become pixels at 720 / 1080, so the brake's place at 1500, 200 is 1000,
        // 133.3 on the screen.
        const glm::vec2 brakeHome{1500.0f * 720 / 1080, 200.0f * 720 / 1080};
        rig.Frames(10);
        EXPECT_NEAR(k.c->gyroInput, 0.48f, 0.03f) << "about two thirds of the way in 0.2 s";
        rig.Frames(100);
        EXPECT_NEAR(k.c->gyroInput, 0.75f, 0.01f) << "0.3 g at sensitivity 2.5";
        EXPECT_NEAR(k.Record().steer, 0.75f, 0.01f);
        k.c->OnChangeControlButton(to);
        // No frame runs between the change and these checks, so the switch itself must clear the
        // tilt, turn off the sensor and move the brake back.
        EXPECT_EQ(k.c->gyroInput, 0.0f);
        EXPECT_FALSE(rig.input->AccelerometerEnabled());
        EXPECT_NEAR(glm::distance(k.BrakeAt(), brakeHome), 0.0f, 0.5f);
        if (to != 1) continue;
        k.c->steeringWheel->OnPointerDown({9, {300, 300}, {}, {300, 300}});
        k.c->steeringWheel->OnBeginDrag({9, {300, 300}, {}, {300, 300}});
        // The same pointer moves 80 pixels to the right of its press point, which has to come out
        // as a positive steer. With the tilt already at zero, that steer can only come from the
        // wheel.
        k.c->steeringWheel->OnDrag({9, {380, 300}, {80, 0}, {300, 300}});
        rig.Frames(1);
        EXPECT_GT(k.Record().steer, 0.2f) << "the wheel steers";
    }
}

TEST(MobileControls, TheThrottleButtonsSwapWhenTheGradualChoiceChanges) {
    FrontendRig rig;
    Controls k(rig, 0);
    rig.Frames(1);
    EXPECT_TRUE(k.c->gasButton->GetObject().ActiveSelf());
    EXPECT_FALSE(k.c->gradualGasButton->GetObject().ActiveSelf());
    // Only the flag changes here; the component notices it in its next frame and swaps the
    // buttons, with no call from the test.
    k.c->useGradualThrottle = true;
    rig.Frames(1);
    EXPECT_FALSE(k.c->gasButton->GetObject().ActiveSelf());
    EXPECT_TRUE(k.c->gradualGasButton->GetObject().ActiveSelf());
    k.Hold(k.c->gradualGasButton, 1);
    rig.Frames(1);
    EXPECT_EQ(k.Record().throttle, 1.0f);
}

TEST(MobileControls, ABoostingVehicleShowsTheBoostOfTheLayoutAndOneWithoutHidesIt) {
    FrontendRig rig;
    Controls k(rig, 1);
    Object* o = rig.world.CreateObject("Tractor");
    o->AddComponent<RigidBody>();
    auto* vehicle = o->AddComponent<VehicleController>();
    vehicle->useBoost = true;
    rig.Frames(2);
    EXPECT_EQ(k.Layout(), "100001");
    k.c->OnChangeControlButton(0);
    rig.Frames(1);
    EXPECT_EQ(k.Layout(), "001110") << "the arrows' boost, not the wheel's";
    // The boost button follows the flag while the level runs, so clearing it must hide the button
    // again, not just keep it from appearing.
    vehicle->useBoost = false;
    rig.Frames(2);
    EXPECT_EQ(k.Layout(), "001100");
}

TEST(MobileControls, AnUnknownSchemeLogsAndChangesNothing) {
    FrontendRig rig;
    Controls k(rig, 7);
    // Capturing starts after the controls are built with 7 stored, so the count of 1 covers just
    // the call below.
    LogCapture log;
    k.c->OnChangeControlButton(7);
    EXPECT_EQ(log.Count("Error: No Control Found!"), 1);
    EXPECT_EQ(k.Scheme(), MobileController::TouchScreen);
}

TEST(MobileControls, TheCycleStartsAtTheWheelAndSkipsWhatIsNotAllowed) {
    FrontendRig rig;
    Controls k(rig, 3);  // the joystick, from the store; the cycle still stands at 0
    rig.Frames(1);
    LogCapture log;
    // The cycle steps on from its own index, not from the scheme in use: it goes from 0 to 1
    // although the joystick, 3, is active.
    k.c->OnCycleControlButton();
    EXPECT_EQ(k.Scheme(), MobileController::SteeringWheel);
    EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 1);
    k.c->useGyro = false;
    k.c->OnCycleControlButton();
    EXPECT_EQ(k.Scheme(), MobileController::Joystick) << "tilt skipped";
    EXPECT_EQ(k.c->MobileControlIndex(), 3);
    EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 3);
    // The second press tries 2, finds tilt not allowed and goes on to 3. Each index tried is
    // logged, so two presses give three lines.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Control: 1", "Control: 2", "Control: 3"}));
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("button"), 3) << "the skipped one sounds too";
}

TEST(MobileControls, ACycleWithNoOtherAllowedSchemeKeepsTheCurrentOne) {
    FrontendRig rig;
    Controls k(rig, 0);
    k.c->useSteeringWheel = k.c->useGyro = k.c->useJoyStick = false;
    rig.Frames(1);
    // With 1, 2 and 3 refused, the search comes round to 0, which is allowed, and ends there.
    // Scheme, stored value and index must all agree on it.
    k.c->OnCycleControlButton();
    EXPECT_EQ(k.Scheme(), MobileController::TouchScreen);
    EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 0);
    EXPECT_EQ(k.c->MobileControlIndex(), 0);
}

// Where a mouse is the only pointer, a scheme other than the joystick gets the joystick
// offered until the player answers; a touch screen never sees the offer.
TEST(MobileControls, AMouseAloneIsOfferedTheJoystickUntilItAnswers) {
    struct Case {
        const char* name;
        bool touch;
        int stored;
        bool accept;  // else dismiss
    } cases[] = {
        {"accepted", false, 1, true},
        {"dismissed", false, 0, false},
        {"touch screen", true, 1, true},
        {"on the joystick", false, 3, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        FrontendRig rig;
        rig.input->SetMouseSupported(true);
        rig.input->SetTouchSupported(t.touch);
        Controls k(rig, t.stored);
        Object* offer = rig.world.CreateObject("Offer", k.canvas);
        k.c->joystickOffer = offer;
        rig.Frames(1);
        // An offer needs a mouse without touch and a scheme other than 3. With touch present or
        // the joystick already chosen, the frame has to leave the offer object inactive.
        const bool offered = !t.touch && t.stored != 3;
        EXPECT_EQ(offer->ActiveSelf(), offered);
        if (!offered) continue;
        EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), t.stored) << "nothing changed unasked";
        if (t.accept)
            k.c->AcceptJoystickOffer();
        else
            k.c->DismissJoystickOffer();
        rig.Frames(1);
        EXPECT_FALSE(offer->ActiveSelf());
        EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), t.accept ? 3 : t.stored);
        // The dismissed row stores 0, which is why touch is expected here and in the layout below.
        // A dismissed row with another stored scheme would need its own expected values.
        EXPECT_EQ(k.Scheme(),
                  t.accept ? MobileController::Joystick : MobileController::TouchScreen);
        EXPECT_EQ(k.Layout(), t.accept ? "010000" : "001100");
        // The next level, on another scheme: answered once is answered.
        k.c->OnChangeControlButton(1);
        // Scheme 1 with a mouse alone would qualify for the offer again, so it stays hidden only
        // because the answer is remembered, whether it was yes or no.
        rig.Frames(1);
        EXPECT_FALSE(offer->ActiveSelf());
    }
}

}  // namespace
}  // namespace furrow
