/*
 * Feeds hand-made pointer events and key presses to the vehicle's controls and checks what they
 * report and what reaches the shared VehicleInputs record. The first tests take the widgets one at
 * a time; the later ones let the keyboard, the widget reader and another writer share the record,
 * where each must clear its own values and leave the rest. Settings and the engine's sound are
 * covered at the end. Widgets react to a pointer event at once, while ramps, springs and writes to
 * the record need steps of the world.
 */
#include <gtest/gtest.h>

#include "VehicleRig.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace furrow::test {
namespace {

PointerEvent At(int id, glm::vec2 press, glm::vec2 now) {
    PointerEvent e;
    e.pointerId = id;
    e.pressPosition = press;
    e.position = now;
    return e;
}

// The interface's order for a drag: down, then (once moved) up, begin drag, drags, end drag.
template <class Widget>
void Drag(Widget& w, int id, glm::vec2 from, std::initializer_list<glm::vec2> path) {
    // The drag is left open: no OnEndDrag is sent, so a test can check the held state and must end
    // the drag itself. With an empty path only the press is sent.
    w.OnPointerDown(At(id, from, from));
    bool begun = false;
    for (glm::vec2 p : path) {
        if (!begun) {
            w.OnPointerUp(At(id, from, p));  // a drag beginning ends the press
            w.OnBeginDrag(At(id, from, p));
            begun = true;
        }
        w.OnDrag(At(id, from, p));
    }
}

TEST(VehicleWidgets, TheSteeringWheelTurnsWithTheDragAndSpringsBack) {
    VehicleRig r;
    auto* wheel = r.world.CreateObject("Wheel")->AddComponent<SteeringWheel>();
    // Only the sideways distance counts: 100 pixels give 80 degrees, and with full lock at 200
    // degrees that is a value of 0.4. The 60 pixels upwards add nothing.
    Drag(*wheel, 1, {500, 200}, {{550, 200}, {600, 260}});
    EXPECT_NEAR(wheel->Angle(), 80.0f, 1e-3f) << "0.8 degrees per pixel sideways";
    EXPECT_NEAR(wheel->Value(), 0.4f, 1e-4f);
    Drag(*wheel, 2, {0, 0}, {{-900, 0}});  // a second finger does not take it
    r.Steps(10);
    EXPECT_NEAR(wheel->Value(), 0.4f, 1e-4f) << "held: no spring back";
    // 500 pixels would be 400 degrees, twice the full lock, so the angle stops at 200.
    wheel->OnDrag(At(1, {500, 200}, {1000, 200}));
    EXPECT_EQ(wheel->Value(), 1.0f) << "clamped at full lock";
    EXPECT_LT(wheel->GetObject().LocalRotation().z, 0.0f) << "drawn turned clockwise";
    wheel->OnPointerUp(At(1, {500, 200}, {1000, 200}));
    wheel->OnEndDrag(At(1, {500, 200}, {1000, 200}));
    // Ten steps are 0.2 s, in which the wheel turns back 80 of its 200 degrees.
    r.Steps(10);
    EXPECT_NEAR(wheel->Angle(), 120.0f, 0.01f) << "400 degrees a second back";
    // The remaining 120 degrees take 0.3 s. The extra time shows that the spring stops at the
    // centre and does not swing past it.
    r.Seconds(0.5f);
    EXPECT_EQ(wheel->Value(), 0.0f);
    EXPECT_FLOAT_EQ(wheel->GetObject().LocalRotation().w, 1.0f);
}

TEST(VehicleWidgets, TheJoystickClampsToItsRadiusAndReturnsToTheCentre) {
    VehicleRig r;
    Object* stick = r.world.CreateObject("Stick");
    Object* knob = r.world.CreateObject("Knob", stick);
    auto* joystick = stick->AddComponent<Joystick>();
    joystick->knob = knob;
    // The radius is 100 pixels, so an offset of (30, 40) reads as (0.3, 0.4).
    Drag(*joystick, 3, {200, 200}, {{230, 240}});
    EXPECT_NEAR(joystick->Horizontal(), 0.3f, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), 0.4f, 1e-5f);
    joystick->OnDrag(At(3, {200, 200}, {800, 1000}));  // 1000 px away along (0.6, 0.8)
    EXPECT_NEAR(joystick->Horizontal(), 0.6f, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), 0.8f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec2(knob->LocalPosition())), 100.0f, 1e-3f);
    // The offset is taken from the press position, not from the last clamped one, so the long pull
    // before it leaves no slack to undo.
    joystick->OnDrag(At(3, {200, 200}, {190, 200}));
    EXPECT_NEAR(joystick->Horizontal(), -0.1f, 1e-5f) << "back from the rim at once";
    joystick->OnEndDrag(At(3, {200, 200}, {190, 200}));
    EXPECT_EQ(joystick->Value(), glm::vec2(0.0f));
    EXPECT_EQ(knob->LocalPosition(), glm::vec3(0.0f));
}

TEST(VehicleWidgets, DragsAreMeasuredInTheInterfacesUnits) {
    VehicleRig r;
    Object* stick = r.world.CreateObject("Stick");
    stick->AddComponent<RectTransform>();
    stick->SetLocalScale({2, 2, 1});  // drawn twice as large: a pixel is half a unit
    Object* knob = r.world.CreateObject("Knob", stick);
    auto* knobRect = knob->AddComponent<RectTransform>();
    auto* joystick = stick->AddComponent<Joystick>();
    joystick->knob = knob;
    // 100 pixels are 50 units at this scale, half of the radius of 100. This knob has a
    // RectTransform, so it is moved through its anchored position.
    Drag(*joystick, 1, {640, 360}, {{740, 360}});
    EXPECT_NEAR(joystick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(knobRect->anchoredPosition.x, 50.0f, 1e-3f);
}

TEST(VehicleWidgets, AButtonHoldsWhileAnyFingerDoesAndRampsAtItsRates) {
    VehicleRig r;
    auto* pedal = r.world.CreateObject("Gas")->AddComponent<TouchButton>();
    pedal->OnPointerDown(At(1, {}, {}));
    EXPECT_EQ(pedal->Value(), 1.0f) << "at once by default";
    pedal->OnPointerDown(At(2, {}, {}));
    // The first finger leaves while the second is still down. A button that kept one flag instead
    // of tracking its pointers would let go here.
    pedal->OnPointerUp(At(1, {}, {}));
    EXPECT_TRUE(pedal->IsPressed());
    EXPECT_EQ(pedal->Value(), 1.0f);
    pedal->OnPointerUp(At(2, {}, {}));
    EXPECT_EQ(pedal->Value(), 0.0f);

    pedal->sensitivity = 2.0f;  // half a second to full
    pedal->gravity = 4.0f;
    pedal->OnPointerDown(At(1, {}, {}));
    r.Seconds(0.2f);
    EXPECT_NEAR(pedal->Value(), 0.4f, 1e-4f);
    // At time scale 0 another 0.5 s at rate 2 would add 1.0 to the 0.4, so the value is clamped at
    // 1.
    r.world.GetTime().SetTimeScale(0.0f);
    r.Seconds(0.5f);
    EXPECT_EQ(pedal->Value(), 1.0f) << "real time: it answers while paused";
    pedal->OnPointerUp(At(1, {}, {}));
    // The release runs at gravity's rate: 0.1 s x 4 takes 0.4 off the full value.
    r.Seconds(0.1f);
    EXPECT_NEAR(pedal->Value(), 0.6f, 1e-4f);
    pedal->OnPointerDown(At(1, {}, {}));
    // The finger is still down at this point. Hiding the button drops both the press and the value
    // at once, without the ramp set by gravity.
    pedal->GetObject().SetActive(false);
    EXPECT_FALSE(pedal->IsPressed()) << "a hidden button lets go";
    EXPECT_EQ(pedal->Value(), 0.0f);
}

// Writes a brake value into the shared record every frame, as the on-screen controls do.
class ScreenBrake : public Component {
public:
    ScreenBrake() : Component(TickFrame) {}
    float brake = 0.0f;

protected:
    void OnFrame() override {
        VehicleInputs& controls = VehicleInputs::Of(GetWorld());
        // Wipes the whole record each frame, including what the keyboard wrote. The handbrake
        // expected below can only survive if the keyboard writes after this component, although
        // its object was created first.
        controls = VehicleInputs{};
        controls.brake = brake;
    }
};

TEST(VehicleWidgets, TheKeyboardAddsToTheScreenControlsAndClearsOnlyWhatItWrote) {
    VehicleRig r;
    Input* input = r.world.AddSystem(std::make_unique<Input>());
    r.world.CreateObject("Keys")->AddComponent<VehicleKeyboardInput>();
    input->PressKey(Key::W);
    input->PressKey(Key::D);
    r.Seconds(1.0f);
    EXPECT_EQ(r.Controls().throttle, 1.0f);
    EXPECT_EQ(r.Controls().steer, 1.0f);
    input->ReleaseKey(Key::W);
    input->ReleaseKey(Key::D);
    r.Seconds(1.0f);
    // Comparing the whole record shows that no field is left over from the keys, not just the two
    // that were pressed.
    EXPECT_EQ(r.Controls(), VehicleInputs{});

    auto* screen = r.world.CreateObject("Screen")->AddComponent<ScreenBrake>();
    screen->brake = 0.7f;
    input->PressKey(Key::Space);
    r.Steps(2);
    EXPECT_EQ(r.Controls().brake, 0.7f);
    EXPECT_EQ(r.Controls().handbrake, 1.0f);
    input->ReleaseKey(Key::Space);
    r.Steps(2);
    EXPECT_EQ(r.Controls().brake, 0.7f) << "the screen's value stays";
    EXPECT_EQ(r.Controls().handbrake, 0.0f);
}

TEST(VehicleWidgets, TheWidgetReaderWritesWhileHeldAndLetsGoOnce) {
    VehicleRig r;
    Object* panel = r.world.CreateObject("Controls");
    auto* reader = panel->AddComponent<VehicleWidgetInput>();
    auto* gas = r.world.CreateObject("Gas", panel)->AddComponent<TouchButton>();
    auto* left = r.world.CreateObject("Left", panel)->AddComponent<TouchButton>();
    auto* wheel = r.world.CreateObject("Wheel", panel)->AddComponent<SteeringWheel>();
    Object* stick = r.world.CreateObject("Stick", panel);
    auto* joystick = stick->AddComponent<Joystick>();
    joystick->knob = r.world.CreateObject("Knob", stick);
    reader->throttleButton = gas;
    reader->leftButton = left;
    reader->steeringWheel = wheel;
    reader->joystick = joystick;

    gas->OnPointerDown(At(1, {}, {}));
    // 250 pixels x 0.8 are 200 degrees, which is steer 1. The left button adds -1, hence the sum
    // of 0.
    Drag(*wheel, 2, {500, 200}, {{750, 200}});  // full right
    left->OnPointerDown(At(3, {}, {}));
    r.Steps(1);
    EXPECT_EQ(r.Controls().throttle, 1.0f);
    EXPECT_NEAR(r.Controls().steer, 0.0f, 1e-5f) << "the wheel right and the arrow left";
    // The offset (30, -50) reads as 0.3 sideways and -0.5 down. The sum of the steering is now 1 -
    // 1 + 0.3 = 0.3.
    Drag(*joystick, 4, {200, 200}, {{230, 150}});
    r.Steps(1);
    EXPECT_NEAR(r.Controls().brake, 0.5f, 1e-5f) << "the stick down brakes";
    EXPECT_NEAR(r.Controls().steer, 0.3f, 1e-5f) << "steering from every control adds up";

    gas->OnPointerUp(At(1, {}, {}));
    left->OnPointerUp(At(3, {}, {}));
    // Hiding the wheel makes it let go at once. A plain release would still be springing back
    // after one step, as full lock takes 0.5 s to unwind, and the record would not be empty.
    wheel->GetObject().SetActive(false);
    joystick->OnEndDrag(At(4, {200, 200}, {230, 150}));
    r.Steps(1);
    EXPECT_EQ(r.Controls(), VehicleInputs{});
    r.Controls().throttle = 0.3f;  // a script drives
    r.Steps(5);
    EXPECT_EQ(r.Controls().throttle, 0.3f) << "controls at rest leave other writers alone";

    VehicleSettings::Of(r.world).mobileControllerEnabled = false;
    gas->OnPointerDown(At(1, {}, {}));
    r.Steps(2);
    EXPECT_EQ(r.Controls().throttle, 0.3f) << "switched off, the screen controls write nothing";
}

TEST(VehicleSettings, SettingTheMobileControllerChecksTheNumber) {
    VehicleRig r;
    LogCapture log;
    VehicleSettings& settings = VehicleSettings::Of(r.world);
    settings.SetMobileController(MobileController::Joystick);
    EXPECT_EQ(settings.mobileController, MobileController::Joystick);
    // These pin the numbers behind the names, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(MobileController::Gyro), 1);
    EXPECT_EQ(static_cast<int>(MobileController::SteeringWheel), 2);
    // A number outside the enumeration must leave the earlier choice in place and be logged.
    settings.SetMobileController(static_cast<MobileController>(7));
    EXPECT_EQ(settings.mobileController, MobileController::Joystick);
    EXPECT_TRUE(log.Contains("no mobile controller 7"));
}

TEST(VehicleSound, TheEngineLoopFollowsTheEngineAndItsVolumeFields) {
    VehicleRig r;
    // Added before the vehicle, whose engineSoundSource has to be there for the rest of the test.
    r.world.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    VehicleController* v = r.Vehicle();
    AudioSource* sound = v->engineSoundSource.Get();
    ASSERT_NE(sound, nullptr);
    r.Seconds(1.0f);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->loop);
    EXPECT_NEAR(sound->volume, v->engineIdleVolume, 1e-4f);
    const float idlePitch = sound->pitch;
    EXPECT_NEAR(idlePitch, v->engineMinPitch, 0.01f);

    r.Controls().throttle = 1.0f;
    r.Seconds(2.0f);
    EXPECT_GT(sound->pitch, idlePitch + 0.3f);
    EXPECT_GT(sound->volume, v->engineMinVolume);

    // The volume fields are read again while the loop plays, so zeroing all three silences it at
    // the next step without stopping it. Killing the engine is what ends playback.
    v->engineIdleVolume = v->engineMinVolume = v->engineMaxVolume = 0.0f;  // paused: silent
    r.Steps(1);
    EXPECT_EQ(sound->volume, 0.0f);
    v->KillEngine();
    r.Steps(1);
    EXPECT_FALSE(sound->IsPlaying());
}

}  // namespace
}  // namespace furrow::test
