#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/vehicle/VehicleBehaviour.h"
#include "platform/vehicle/VehicleInputs.h"

namespace furrow {

class AudioSource;
class GripZone;
class Object;
class RigidBody;
void RegisterVehicleTypes();
namespace vehicle {
class Rig;
}

// Which wheels the engine turns.
enum class WheelDrive : std::uint8_t { Front, Rear, All };

// A four-wheeled vehicle on the dynamic RigidBody of its object: ray-cast wheels with
// suspension, an engine with a torque curve and automatic gears, brakes, a handbrake,
// speed-sensitive steering, boost, a looped engine sound and the camera distances the vehicle
// camera takes from it.
//
// Wheels are numbered front left, front right, rear left, rear right. A wheel's rest centre is
// where its model sits when the vehicle is created (the model's pose relative to the vehicle),
// or, without a model, the point given by wheelbase, trackWidth and wheelHeight; the vehicle
// rests on the ground with the wheels suspensionRestLength below their mounts. +Z is forward,
// +X right, +Y up. The body's mass, centre of mass and constraints stay the RigidBody's.
//
// The active player vehicle (see VehicleSceneRegistry) drives from the shared VehicleInputs
// record, while canControl is set and the engine runs. A vehicle that is not a player vehicle
// (an opponent, a scripted driver) drives from its own driverInputs instead; the remaining
// ones (a player vehicle that is not the active one) get no controls. With
// the brake held at a standstill (a moment, so a stop stays a stop) it drives backwards, and
// the throttle then brakes. With the engine off the handbrake holds it. A driven vehicle is
// kept awake; an explicit Sleep holds until the controls ask for motion. The fields are read
// at each fixed step, so they may change at run time; only the wheel models' rest poses and
// runEngineAtStart are taken once, when the vehicle is created.
class VehicleController final : public VehicleBehaviour {
public:
    FURROW_FIELDS(VehicleController);
    VehicleController();
    ~VehicleController() override;

    // ---- control
    // The driving-input switch: off, the vehicle ignores controls
    FURROW_FIELD(bool, canControl) = true;
    FURROW_FIELD(bool, isPlayerVehicle) = true;  // becomes the active player vehicle when enabled
    // The engine runs from the start (else StartEngine)
    FURROW_FIELD(bool, runEngineAtStart) = true;
    // The controls of a vehicle that is not a player vehicle, written by whatever drives it.
    FURROW_FIELD(VehicleInputs, driverInputs);

    // ---- engine and gears
    FURROW_FIELD(float, maxEngineTorque) = 250.0f;  // N·m, the peak of the torque curve, 0 or more
    // rpm at which maxEngineTorque is reached; taken within minEngineRPM..maxEngineRPM.
    FURROW_FIELD(float, maxEngineTorqueAtRPM) = 1800.0f;
    FURROW_FIELD(float, minEngineRPM) = 800.0f;   // rpm at idle
    FURROW_FIELD(float, maxEngineRPM) = 3000.0f;  // rpm where the limiter cuts the torque
    // Seconds from StartEngine to a running engine (not instant)
    FURROW_FIELD(float, engineStartTime) = 1.0f;
    // Forward gears, first to top
    FURROW_FIELD(std::vector<float>, gearRatios){9.8f, 6.6f, 4.45f, 3.0f};
    FURROW_FIELD(float, reverseGearRatio) = 9.8f;
    FURROW_FIELD(float, finalDriveRatio) = 4.0f;
    FURROW_FIELD(float, gearShiftUpRPM) = 2700.0f;    // rpm at which the next gear is taken
    FURROW_FIELD(float, gearShiftDownRPM) = 1300.0f;  // rpm below which the gear before is taken
    FURROW_FIELD(float, gearShiftTime) = 0.2f;        // seconds without drive while shifting
    FURROW_FIELD(WheelDrive, wheelDrive) = WheelDrive::All;
    FURROW_FIELD(float, maxSpeed) = 40.0f;         // km/h forwards; the engine stops pushing there
    FURROW_FIELD(float, maxReverseSpeed) = 12.0f;  // km/h backwards

    // ---- brakes and steering
    FURROW_FIELD(float, brakeTorque) = 1200.0f;      // N·m at each wheel at full brake
    FURROW_FIELD(float, handbrakeTorque) = 5000.0f;  // N·m at each rear wheel at full handbrake
    // Share of grip the rear wheels keep at full handbrake, 0..1
    FURROW_FIELD(float, handbrakeGrip) = 0.5f;
    // m/s² of slowing with neither throttle nor brake (rolling resistance, engine braking).
    FURROW_FIELD(float, coastDeceleration) = 1.0f;
    FURROW_FIELD(float, steerAngle) = 35.0f;  // degrees of the front wheels at full lock, at rest
    // Degrees at full lock from highSpeedSteerAngleAtSpeed on
    FURROW_FIELD(float, highSpeedSteerAngle) = 12.0f;
    FURROW_FIELD(float, highSpeedSteerAngleAtSpeed) = 40.0f;  // km/h
    FURROW_FIELD(float, steerSpeed) = 120.0f;  // degrees per second the front wheels turn

    // ---- boost
    FURROW_FIELD(bool, useBoost) = false;               // whether this vehicle can boost
    FURROW_FIELD(float, boostTorqueMultiplier) = 1.6f;  // engine torque while boosting
    FURROW_FIELD(float, boostSpeedMultiplier) = 1.25f;  // maxSpeed while boosting

    // ---- wheels and suspension
    // Wheel models, optional: placed and turned each frame
    FURROW_FIELD(Ref<Object>, frontLeftWheel);
    FURROW_FIELD(Ref<Object>, frontRightWheel);
    FURROW_FIELD(Ref<Object>, rearLeftWheel);
    FURROW_FIELD(Ref<Object>, rearRightWheel);
    FURROW_FIELD(float, wheelbase) = 2.6f;  // metres between the axles (wheels without a model)
    // Metres between left and right wheels (wheels without a model)
    FURROW_FIELD(float, trackWidth) = 1.7f;
    // Metres: height of the wheel centres in the vehicle's frame
    FURROW_FIELD(float, wheelHeight) = 0.0f;
    // Metres (the front wheels, and all without rearWheelRadius)
    FURROW_FIELD(float, wheelRadius) = 0.5f;
    FURROW_FIELD(float, rearWheelRadius) = 0.0f;  // metres of the rear wheels; 0: as wheelRadius
    // Metres from the mount to the wheel centre at rest
    FURROW_FIELD(float, suspensionRestLength) = 0.3f;
    FURROW_FIELD(float, suspensionTravel) = 0.2f;  // metres the wheel may move either way from rest
    // Spring per metre of compression, per kg of the body
    FURROW_FIELD(float, suspensionStiffness) = 30.0f;
    FURROW_FIELD(float, suspensionCompression) = 4.4f;  // damping while compressing, per kg
    FURROW_FIELD(float, suspensionDamping) = 2.3f;      // damping while extending, per kg
    // Tyre grip: the most the ground pushes over the wheel load
    FURROW_FIELD(float, frictionSlip) = 1.5f;
    // (times the grip of the GripZone the vehicle stands in)
    FURROW_FIELD(float, rollInfluence) = 0.1f;  // 0..1: how much cornering forces roll the body
    // A driven tyre asked for more than its grip spins and digs in: dug in all the way it pulls
    // with this share of its grip, 0..1, until it is asked for less again.
    FURROW_FIELD(float, spinGripShare) = 0.5f;
    FURROW_FIELD(float, spinUpTime) = 1.5f;       // seconds of spinning to dig in all the way
    FURROW_FIELD(float, spinRecoverTime) = 0.3f;  // seconds of asking less to climb all the way out

    // ---- engine sound (the clip loops; without one a synthesized engine plays)
    FURROW_FIELD(Asset<AudioClip>, engineSound);
    // Null: one is made on a child "Engine Sound"
    FURROW_FIELD(Ref<AudioSource>, engineSoundSource);
    FURROW_FIELD(float, engineIdleVolume) = 0.35f;  // 0..1 with the throttle closed
    FURROW_FIELD(float, engineMinVolume) = 0.5f;    // 0..1 with the throttle open at idle speed
    FURROW_FIELD(float, engineMaxVolume) = 1.0f;    // 0..1 with the throttle open at maxEngineRPM
    FURROW_FIELD(float, engineMinPitch) = 0.7f;     // pitch at minEngineRPM
    FURROW_FIELD(float, engineMaxPitch) = 1.6f;     // pitch at maxEngineRPM

    // ---- what the vehicle camera takes when pointed at this vehicle
    FURROW_FIELD(float, tpsDistance) = 7.0f;  // metres behind
    FURROW_FIELD(float, tpsHeight) = 2.5f;    // metres above

    // ---- operations
    // Starts the engine: at once, or after engineStartTime seconds (scaled). Nothing when it
    // runs or is starting.
    void StartEngine(bool instant = false);
    void KillEngine();
    bool EngineRunning() const { return engineRunning_; }
    bool EngineStarting() const { return engineStarting_; }
    void SetCanControl(bool enabled) { canControl = enabled; }

    // The RigidBody on the vehicle's object (null when there is none).
    RigidBody* Rigid() const;

    // km/h along the vehicle's forward axis, negative backwards.
    float Speed() const;
    float EngineRPM() const { return engineRPM_; }
    // 1 for first gear upwards; -1 while reversing.
    int CurrentGear() const { return reversing_ ? -1 : gear_ + 1; }
    // N·m the engine gives at full throttle at that engine speed.
    float EngineTorqueAt(float rpm) const;
    // The controls used at the last fixed step (after the switch and the clamps).
    const VehicleInputs& AppliedInputs() const { return applied_; }
    bool Boosting() const { return boosting_; }

    // The grip of the ground the vehicle stands on: the lowest of the GripZones it is in, 1 out
    // of them.
    float GroundGrip() const;

    int WheelCount() const { return 4; }
    // How far the wheel spins, 0 (gripping) to 1 (flat out); 0 out of range.
    float WheelSpin(int wheel) const;
    // Wheelspin as a driver is told of it: from a tyre half dug in until all grip again.
    bool Spinning() const { return spinning_; }
    // Whether the wheel's ray touched the ground at the last fixed step; false out of range.
    bool WheelGrounded(int wheel) const;
    int GroundedWheelCount() const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFixedStep() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerLeave(Collider* other) override;

private:
    friend void RegisterVehicleTypes();
    friend class vehicle::Rig;

    struct WheelPose {
        glm::vec3 centre{0.0f};                      // rest centre, vehicle frame (unscaled)
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // model's rest rotation in that frame
        bool fromModel = false;
    };

    bool EnsureRig();
    void DropRig();
    // One fixed step of driving, in the steps below, in this order.
    struct DriveStep;
    void Drive(float dt);
    void SetUpWheels(DriveStep& s);
    void ReadControls(DriveStep& s);
    float ShiftGears(const DriveStep& s);
    void RunEngine(const DriveStep& s, float coupled);
    void PushWheels(const DriveStep& s);
    void Steer(const DriveStep& s);
    float TotalRatio() const;
    void UpdateWheelModels();
    void UpdateEngineSound();
    Sequence StartAfterDelay(float seconds);
    glm::vec3 WheelCentre(int wheel) const;
    float Traction(int wheel, float force, float wheelGrip, float dt);
    void ReportOnce(int what, const std::string& message);

    std::unique_ptr<vehicle::Rig> rig_;
    WheelPose wheels_[4];
    bool engineRunning_ = false;
    bool engineStarting_ = false;
    bool reversing_ = false;
    bool boosting_ = false;
    int gear_ = 0;
    float shiftTimer_ = 0.0f;
    float standstill_ = 0.0f;  // seconds stopped with the brake held
    float engineRPM_ = 0.0f;
    float steerAngle_ = 0.0f;   // degrees, current front wheel angle
    float driveAmount_ = 0.0f;  // 0..1 throttle in the direction of travel, for the sound
    float spin_[4] = {};        // per wheel, 0 gripping .. 1 dug in all the way
    bool spinning_ = false;
    VehicleInputs applied_;
    unsigned reported_ = 0;             // bits of ReportOnce
    std::vector<Ref<GripZone>> zones_;  // entered and not yet left
};

// Ground that holds tyres less (or more) well than the rest: wet grass, mud, ice. A trigger
// volume; a vehicle whose body is in it drives with its frictionSlip times `grip`.
class GripZone final : public Component {
public:
    FURROW_FIELDS(GripZone);
    FURROW_FIELD(float, grip) = 0.6f;  // share of the vehicle's own grip, 0..2
};

}  // namespace furrow
