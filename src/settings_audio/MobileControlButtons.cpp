/*
 * Turns the chosen control scheme into visible widgets, and those widgets into one set of driving
 * inputs. The active scheme lives in the shared settings, while the preferences keep its game
 * number for the next level. Each pass first shows or hides widgets and then reads them. A hidden
 * widget reads as zero, so visibility alone decides which controls drive the vehicle. Whether the
 * vehicle can boost is learned at the end of a pass and reaches the boost buttons in the following
 * one.
 */
#include "settings_audio/MobileControlButtons.h"

#include <algorithm>
#include <cmath>

#include "core/PrefKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/Joystick.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/TouchButton.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"
#include "platform/vehicle/VehicleSceneRegistry.h"
#include "settings_audio/SoundManager.h"

namespace furrow {
namespace {

// The game's scheme numbers, by "Controls" value, with the package's controller for each.
constexpr MobileController kSchemes[] = {MobileController::TouchScreen,
                                         MobileController::SteeringWheel, MobileController::Gyro,
                                         MobileController::Joystick};

// Shows or hides a control that exists and is not already so.
template <class W>
void Show(const Ref<W>& widget, bool shown) {
    // An unset reference is skipped, so a scene may leave out controls. Comparing first matters
    // because the scheme pass calls this every frame.
    W* w = widget.Get();
    if (w && w->GetObject().ActiveSelf() != shown) w->GetObject().SetActive(shown);
}

// A control that is not set counts as hidden.
template <class W>
bool Shown(const Ref<W>& widget) {
    const W* w = widget.Get();
    return w && w->GetObject().ActiveSelf();
}

// Null when the button is unset or has no RectTransform; callers test for it before moving
// anything.
RectTransform* Rect(const Ref<TouchButton>& button) {
    return button ? button->GetObject().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

MobileControlButtons::MobileControlButtons() : VehicleBehaviour(TickFrame) {}

// The brake's place is taken before the first scheme pass can move it: a level that starts in
// the tilt scheme must still find the brake's own place when the player leaves tilt.
void MobileControlButtons::OnCreated() {
    // Two forms of the place are kept: the screen position in the public field, and the anchored
    // one that RestoreBrake uses.
    if (RectTransform* brake = Rect(brakeButton)) {
        orgBrakeButtonPos = glm::vec3(brake->ScreenPosition(), 0.0f);
        orgBrakeAnchored_ = brake->anchoredPosition;
        hasOrgBrake_ = true;
    }
    // With nothing stored the arrows, number 0, are used. A stored number outside 0 to 3 only logs
    // a warning and leaves the settings' scheme as it was.
    OnChangeControlButton(GetWorld().Prefs().GetInt(PrefKeys::Controls, 0));
}

void MobileControlButtons::OnFirstRun() {
    CheckMobileButtons();
}

void MobileControlButtons::OnEnabled() {
    // The callback captures this, so the subscription is held only while the component is enabled
    // and is dropped in OnDisabled.
    onVehicleChanged_ =
        VehicleSceneRegistry::OnVehicleChanged().Listen([this] { CheckMobileButtons(); });
}

void MobileControlButtons::OnDisabled() {
    onVehicleChanged_.Reset();
}

void MobileControlButtons::OnFrame() {
    if (Settings().mobileControllerEnabled) MobileControlType();
    // Runs even with mobile controls off, since that is one of the conditions that must hide the
    // offer.
    UpdateJoystickOffer();
}

void MobileControlButtons::UpdateJoystickOffer() {
    Object* offer = joystickOffer.Get();
    if (!offer) return;
    const Input* input = GetWorld().GetSystem<Input>();
    // All conditions must hold at once: a mouse as the only pointer, mobile controls on, another
    // scheme active and no answer stored yet.
    const bool wanted = input && input->MouseIsTheOnlyPointer() &&
                        Settings().mobileControllerEnabled &&
                        Settings().mobileController != MobileController::Joystick &&
                        GetWorld().Prefs().GetInt(PrefKeys::JoystickOffer, 0) != 1;
    if (offer->ActiveSelf() != wanted) offer->SetActive(wanted);
}

void MobileControlButtons::AcceptJoystickOffer() {
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayOnButtonSound();
    {
        // The braces end the batch once both values are set, before the scheme itself changes.
        Preferences::Batch together(GetWorld().Prefs());
        GetWorld().Prefs().SetInt(PrefKeys::Controls, 3);
        GetWorld().Prefs().SetInt(PrefKeys::JoystickOffer, 1);
    }
    // Keeps the cycle in step with the new scheme: with four schemes, the next press goes from 3
    // round to 0.
    mobileControlIndex = 3;
    ChangeTo(MobileController::Joystick);
    // Hides the note at once rather than on the next frame.
    UpdateJoystickOffer();
}

void MobileControlButtons::DismissJoystickOffer() {
    if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayOnButtonSound();
    // Only the answer is stored; the scheme and its stored number stay untouched.
    GetWorld().Prefs().SetInt(PrefKeys::JoystickOffer, 1);
    UpdateJoystickOffer();
}

void MobileControlButtons::OnChangeControlButton(int scheme) {
    if (scheme < 0 || scheme > 3) {
        Log::Warning("Error: No Control Found!");
        return;
    }
    // The table is needed because the two numberings differ: game scheme 1 is the steering wheel,
    // which the package numbers 2.
    ChangeTo(kSchemes[scheme]);
}

void MobileControlButtons::ChangeTo(MobileController controller) {
    Settings().SetMobileController(controller);
    // Runs a full pass now, so the widgets and the input record match the new scheme before this
    // returns.
    MobileControlType();
}

void MobileControlButtons::OnCycleControlButton() {
    // One pass over every scheme number at most: with no other allowed scheme the current one
    // stays, and the store is left holding it.
    for (int tries = 0; tries < std::max(1, totalMobileControls); ++tries) {
        if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayOnButtonSound();
        // Steps on and wraps to 0. With only arrows and joystick allowed and arrows active, one
        // press tries 1 and 2, rejects both and settles on 3. Each try plays the click and stores
        // its number.
        mobileControlIndex =
            mobileControlIndex + 1 < totalMobileControls ? mobileControlIndex + 1 : 0;
        Log::Debug("Control: " + std::to_string(mobileControlIndex));
        GetWorld().Prefs().SetInt(PrefKeys::Controls, mobileControlIndex);
        // Reachable when totalMobileControls is above 4; it keeps the index inside the two
        // four-entry arrays below.
        if (mobileControlIndex < 0 || mobileControlIndex > 3) {
            Log::Warning("Error: No Control Found!");
            return;
        }
        const bool allowed[] = {useTouchScreen, useSteeringWheel, useGyro, useJoyStick};
        const MobileController scheme = kSchemes[mobileControlIndex];
        // The active scheme is passed over too, so a press never ends by choosing what is already
        // on.
        if (allowed[mobileControlIndex] && Settings().mobileController != scheme) {
            Settings().SetMobileController(scheme);
            MobileControlType();
            return;
        }
    }
    // No scheme was taken, yet the tries have overwritten the stored number. The active scheme's
    // game number is found by searching the table backwards from the package's value.
    for (int i = 0; i < 4; ++i)
        if (kSchemes[i] == Settings().mobileController)
            GetWorld().Prefs().SetInt(PrefKeys::Controls, i);
}

// Runs at the first run and whenever the vehicle changes.
void MobileControlButtons::CheckMobileButtons() {
    if (Settings().mobileControllerEnabled)
        EnableButtons();
    else
        DisableButtons();
}

// Shows every control the schemes share; the next scheme pass hides what it does not use.
void MobileControlButtons::EnableButtons() {
    // The two gas buttons exclude each other. The boost buttons are left to the scheme pass, which
    // knows the layout and whether boost is available.
    Show(gradualGasButton, useGradualThrottle);
    Show(gasButton, !useGradualThrottle);
    Show(leftButton, true);
    Show(rightButton, true);
    Show(brakeButton, true);
    Show(steeringWheel, true);
    Show(joystick, true);
}

void MobileControlButtons::DisableButtons() {
    Show(gasButton, false);
    Show(gradualGasButton, false);
    Show(leftButton, false);
    Show(rightButton, false);
    Show(brakeButton, false);
    Show(steeringWheel, false);
    Show(handbrakeButton, false);
    Show(NOSButton, false);
    Show(NOSButtonSteeringWheel, false);
    Show(joystick, false);
}

// The order matters: reading first would take values from widgets that the new scheme is about to
// hide.
void MobileControlButtons::MobileControlType() {
    SchemePass();
    InputPass();
}

void MobileControlButtons::TiltOff() {
    // The flag makes this a one-time switch on leaving tilt, though the touch, wheel and joystick
    // schemes call it on every pass.
    if (InputManager().gyroUsed) {
        InputManager().gyroUsed = false;
        if (Input* input = GetWorld().GetSystem<Input>(); input && input->AccelerometerAvailable())
            input->SetAccelerometerEnabled(false);
    }
    // Steering sums every source whatever the scheme, so a leftover tilt would go on turning the
    // vehicle.
    gyroInput = 0.0f;
}

// The brake goes back where the scene put it.
void MobileControlButtons::RestoreBrake() {
    // Without a recorded place the anchored position is still zero, and restoring it would move
    // the brake there.
    if (!hasOrgBrake_) return;
    if (RectTransform* brake = Rect(brakeButton)) brake->anchoredPosition = orgBrakeAnchored_;
}

void MobileControlButtons::SchemePass() {
    switch (Settings().mobileController) {
        case MobileController::TouchScreen:
            TiltOff();
            Show(steeringWheel, false);
            Show(NOSButton, canUseNos);
            Show(NOSButtonSteeringWheel, false);
            Show(joystick, false);
            // A hidden left arrow means another scheme was on, so the brake, which tilt puts in
            // the arrow's place, goes back before the arrow appears.
            if (!Shown(leftButton)) {
                RestoreBrake();
                Show(leftButton, true);
            }
            Show(rightButton, true);
            break;
        case MobileController::Gyro: {
            Input* input = GetWorld().GetSystem<Input>();
            const bool sensor = input && input->AccelerometerAvailable();
            // Done once on entering tilt. The flag is set even without a sensor; tilt then steers
            // zero.
            if (!InputManager().gyroUsed) {
                InputManager().gyroUsed = true;
                if (sensor) input->SetAccelerometerEnabled(true);
            }
            // The blend below does not depend on frame rate: one frame of 0.2 s closes about 63%
            // of the gap, and two frames of 0.1 s close about 39% and then 39% of the rest, again
            // 63%.
            const float tilt = sensor ? input->Acceleration().x * Settings().gyroSensitivity : 0.0f;
            // Follows the device with a fifth of a second's lag: the blend of frame time × 5,
            // taken exactly (as an exponential) so a slow phone's tilt lags as a fast one's.
            gyroInput = sensor ? gyroInput + (tilt - gyroInput) *
                                                 (1.0f - std::exp(-5.0f * GetTime().DeltaTime()))
                               : 0.0f;
            // Every frame: the brake takes the left arrow's place.
            RectTransform* brake = Rect(brakeButton);
            RectTransform* left = Rect(leftButton);
            // The arrow is hidden in this scheme but still supplies the position.
            if (brake && left) brake->SetScreenPosition(left->ScreenPosition());
            Show(steeringWheel, false);
            Show(NOSButton, canUseNos);
            Show(NOSButtonSteeringWheel, false);
            Show(joystick, false);
            Show(leftButton, false);
            Show(rightButton, false);
            break;
        }
        case MobileController::SteeringWheel:
            TiltOff();
            // A hidden wheel marks the change into this scheme, so the brake is put back then and
            // not on every pass.
            if (!Shown(steeringWheel)) {
                Show(steeringWheel, true);
                RestoreBrake();
            }
            Show(NOSButton, false);
            // The wheel layout has its own boost button, so the two swap roles here.
            Show(NOSButtonSteeringWheel, canUseNos);
            Show(joystick, false);
            Show(leftButton, false);
            Show(rightButton, false);
            break;
        case MobileController::Joystick:
            TiltOff();
            Show(steeringWheel, false);
            Show(NOSButton, canUseNos);
            Show(NOSButtonSteeringWheel, false);
            // As with the wheel, a hidden stick marks the change into this scheme.
            if (!Shown(joystick)) {
                Show(joystick, true);
                RestoreBrake();
            }
            Show(leftButton, false);
            Show(rightButton, false);
            break;
    }
}

// Zero for a button that is unset or switched off, which keeps other schemes' buttons out of the
// sums.
float MobileControlButtons::GetInput(const Ref<TouchButton>& button) const {
    const TouchButton* b = button.Get();
    return b && b->GetObject().ActiveSelf() ? b->Value() : 0.0f;
}

void MobileControlButtons::InputPass() {
    throttleInput = GetInput(useGradualThrottle ? gradualGasButton : gasButton);
    brakeInput = GetInput(brakeButton);
    // The stick drives as well as it steers (up: throttle, down: brake): the one scheme a single
    // finger, or a mouse, can steer and drive with at once.
    if (const Joystick* stick = joystick.Get(); stick && stick->GetObject().ActiveSelf()) {
        // The larger of button and stick wins. A stick at -0.6 with no button held leaves the
        // throttle at 0 and sets the brake to 0.6.
        throttleInput = std::max(throttleInput, stick->Vertical());
        brakeInput = std::max(brakeInput, -stick->Vertical());
    }
    leftInput = GetInput(leftButton);
    rightInput = GetInput(rightButton);
    handbrakeInput = GetInput(handbrakeButton);
    // Either boost button counts, and the clamp keeps the sum within one full press.
    boostInput = std::clamp(GetInput(NOSButton) + GetInput(NOSButtonSteeringWheel), 0.0f, 1.0f);
    // A throttle of 0.4 with full boost would make 1.4 and is held at 1.
    throttleInput = std::clamp(throttleInput + boostInput, 0.0f, 1.0f);  // boost opens it too
    const SteeringWheel* wheel = steeringWheel.Get();
    steeringWheelInput = wheel && wheel->GetObject().ActiveSelf() ? wheel->Value() : 0.0f;
    const Joystick* stick = joystick.Get();
    joystickInput = stick && stick->GetObject().ActiveSelf() ? stick->Horizontal() : 0.0f;
    // Swaps the gas buttons only when the setting has changed since the last pass, so it can be
    // switched during play.
    if (useGradualThrottle != lastUseGradualThrottle) {
        Show(gasButton, !useGradualThrottle);
        Show(gradualGasButton, useGradualThrottle);
    }
    lastUseGradualThrottle = useGradualThrottle;
    SetMobileInputs();
}

void MobileControlButtons::SetMobileInputs() {
    const VehicleController* vehicle = SceneRegistry().ActivePlayerVehicle();
    // Without an active player vehicle boost counts as unavailable, and the next scheme pass hides
    // its button.
    canUseNos = vehicle && vehicle->useBoost;
    VehicleInputs& record = InputManager().Inputs();
    record.throttle = throttleInput;
    record.brake = brakeInput;
    // Right is positive: left at 0.3 against right at 1 steers 0.7. Sources outside the active
    // scheme are zero by now, so the plain sum needs no switch on the scheme.
    record.steer = joystickInput + (gyroInput + (steeringWheelInput + (rightInput - leftInput)));
    record.handbrake = handbrakeInput;
    record.boost = boostInput;
}

void RegisterMobileControlTypes() {
    using M = MobileControlButtons;
    // The registered names are strings apart from the C++ ones, so renaming a method does not
    // change the name it is registered under.
    RegisterType<M>("MobileControlButtons")
        .Op("OnCycleControlButton", &M::OnCycleControlButton)
        .Op("OnChangeControlButton", &M::OnChangeControlButton)
        .Op("ChangeToTouchScreen", &M::ChangeToTouchScreen)
        .Op("ChangeToSteeringWheel", &M::ChangeToSteeringWheel)
        .Op("ChangeToGyro", &M::ChangeToGyro)
        .Op("ChangeToJoystick", &M::ChangeToJoystick)
        .Op("AcceptJoystickOffer", &M::AcceptJoystickOffer)
        .Op("DismissJoystickOffer", &M::DismissJoystickOffer);
}

}  // namespace furrow
