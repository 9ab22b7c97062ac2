#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleSceneRegistry.h"

namespace furrow {
namespace vehicle {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Enters just the suspension force cap in Drive, so it need not match the gravity of the physics
// world.
constexpr float kGravity = 9.81f;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Finds what a wheel stands on. Bullet's own caster only reports rigid bodies (our ground is a
// plain collision object) and may report the chassis itself; this one takes the closest solid
// object that is neither the chassis nor without contact response (triggers, which the physics
// layer also keeps out of the simulation altogether).
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}

    // A non-null return tells Bullet that the wheel touches ground, null that it hangs in the air.
    // Bullet multiplies the hit fraction by the ray's length to get the suspension length, so it
    // must refer to the same from and to.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct Closest final : btCollisionWorld::ClosestRayResultCallback {
            Closest(const btVector3& a, const btVector3& b, const btCollisionObject* self)
                : ClosestRayResultCallback(a, b), chassis(self) {}
            // Runs for each broadphase candidate before its shape is tested, so a rejected object
            // cannot hide the ground behind it. The base class still applies the collision group
            // and mask.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == chassis || !o->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
            const btCollisionObject* chassis;
        } ray(from, to, &chassis_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit() || !ray.m_collisionObject) return nullptr;
        btVector3 normal = ray.m_hitNormalWorld;
        // A zero-length normal would become NaN when normalized and spread from the suspension
        // force into the body's velocity, so such a hit counts as no ground.
        if (normal.length2() < 1e-12f) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = normal.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
};

// The vehicle as a Bullet action: it runs inside the physics step, after our poses are synced.
class Action final : public btRaycastVehicle {
public:
    Action(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* caster,
           const Ref<RigidBody>& body)
        : btRaycastVehicle(tuning, chassis, caster), body_(body) {}

    void updateAction(btCollisionWorld*, btScalar step) override {
        RigidBody* rb = body_.Get();
        // The reference is tested first because getRigidBody() returns the raw pointer given at
        // construction, which must not be followed once the RigidBody is gone.
        if (!rb || rb->IsKinematic() || !getRigidBody()->isInWorld()) return;
        // A sleeping body is not integrated, so impulses given to it would pile up in its
        // velocity and fire all at once when it wakes.
        if (getRigidBody()->getActivationState() == ISLAND_SLEEPING) return;
        updateVehicle(step);
        cast = true;
    }

    // The wheels have been cast against the ground at least once: until then their suspension
    // holds what the wheels were added with, not a measured length.
    bool cast = false;

private:
    // Refers to Rig::body rather than holding a copy, so that member must be built before the
    // action and destroyed after it.
    const Ref<RigidBody>& body_;
};

}  // namespace

// What a vehicle adds to the Bullet world while it is enabled (members in the order they are
// built: each uses the ones before it).
class Rig {
public:
    Rig(btDiscreteDynamicsWorld& bullet, RigidBody& rb)
        : world(bullet),
          body(&rb),
          caster(bullet, BulletBody(rb)),
          action(tuning, &BulletBody(rb), &caster, body) {
        // Axis indices for right, up and forward: X, Y and Z, matching the vehicle frame used in
        // the rest of the code.
        action.setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            // The mount point, rest length 0.3 and radius 0.5 are starting values that Drive
            // overwrites. The downward ray direction, the axle and the front flag (wheels 0 and 1)
            // stay as given here. The returned reference points into Bullet's wheel array, which
            // the next addWheel may move, so it is used within this pass alone.
            btWheelInfo& w = action.addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0),
                                             btVector3(-1, 0, 0), 0.3f, 0.5f, tuning, i < 2);
            // What the first cast measures is left unset by Bullet until then; a vehicle that
            // starts asleep or kinematic would show its wheels wherever that garbage put them.
            btWheelInfo::RaycastInfo& ray = w.m_raycastInfo;
            ray.m_contactNormalWS = ray.m_contactPointWS = btVector3(0, 0, 0);
            ray.m_suspensionLength = w.m_suspensionRestLength1;
            ray.m_isInContact = false;
            ray.m_groundObject = nullptr;
            w.m_clippedInvContactDotSuspension = 1.0f;
            w.m_suspensionRelativeVelocity = 0.0f;
            w.m_wheelsSuspensionForce = 0.0f;
            w.m_skidInfo = 1.0f;
        }
        // The world keeps a raw pointer to the action. That is why the destructor must take it out
        // again, and why a Rig cannot be copied.
        world.addAction(&action);
    }
    ~Rig() { world.removeAction(&action); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    btDiscreteDynamicsWorld& world;
    btRaycastVehicle::btVehicleTuning tuning;  // only read while the wheels are added
    Ref<RigidBody> body;
    WheelRaycaster caster;
    Action action;
};

namespace {

// One second of a low engine rumble with firing pulses: every partial fits a whole number of
// cycles into the second, so the loop has no seam.
std::shared_ptr<AudioClip> SynthesizedEngineLoop() {
    // Built on the first call and then shared by the vehicles without a clip of their own.
    static const std::shared_ptr<AudioClip> clip = [] {
        constexpr int kRate = 22050;
        std::vector<float> samples(kRate);
        const double tau = 2.0 * std::numbers::pi;
        for (int i = 0; i < kRate; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double rumble = 0.5 * std::sin(tau * 45 * t) + 0.35 * std::sin(tau * 90 * t) +
                                  0.2 * std::sin(tau * 180 * t + 0.5) +
                                  0.1 * std::sin(tau * 270 * t + 1.3);
            // Swings the loudness between 0.3 and 1.0 thirty times a second.
            const double pulse = 0.65 + 0.35 * std::sin(tau * 30 * t);
            // The partials add up to at most 1.15, so with the factor 0.6 a sample stays within
            // 0.69 and cannot clip.
            samples[static_cast<std::size_t>(i)] = static_cast<float>(0.6 * rumble * pulse);
        }
        return AudioClip::FromFloats("engine loop", samples, 1, kRate);
    }();
    return clip;
}

// The finite test comes first because std::clamp passes NaN through. Infinity also gives 0, so a
// broken input releases the pedal instead of flooring it.
float Finite01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace
}  // namespace vehicle

namespace {
enum Report : int { kNoBody, kKinematic, kNoGears, kBadRadius };
constexpr float kReverseDelay = 0.3f;    // seconds at a standstill with the brake held
constexpr float kSpinShownRate = 15.0f;  // radians per second a tyre spinning flat out adds
}  // namespace

VehicleController::VehicleController() : VehicleBehaviour(TickFixed | TickFrame) {}

VehicleController::~VehicleController() = default;

void VehicleController::OnCreated() {
    engineRunning_ = runEngineAtStart;
    Object& self = GetObject();
    const glm::quat inv = glm::inverse(self.Rotation());
    const Ref<Object>* models[4] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel,
                                    &rearRightWheel};
    for (int i = 0; i < 4; ++i) {
        if (Object* m = models[i]->Get()) {
            // Undoes the vehicle's position and rotation but not its scale, so the centre is in
            // world metres. A vehicle at (10, 0, 0) turned 90 degrees about +Y with a model at
            // (11.3, 0.5, 0.85) gives (-0.85, 0.5, 1.3), a front left wheel. UpdateWheelModels
            // applies the reverse.
            wheels_[i].centre = inv * (m->Position() - self.Position());
            wheels_[i].rotation = glm::normalize(inv * m->Rotation());
            wheels_[i].fromModel = true;
        }
    }
    if (!engineSoundSource) {
        Object* child = GetWorld().CreateObject("Engine Sound", &self);
        auto* source = child->AddComponent<AudioSource>();
        source->loop = true;
        source->playOnEnable = false;
        // UpdateEngineSound calls Play before it sets the volume, so the source starts out silent.
        source->volume = 0.0f;
        engineSoundSource = source;
    }
}

// The result of EnsureRig can be ignored here: without a body or physics world yet, OnFixedStep
// tries again at each step.
void VehicleController::OnEnabled() {
    SceneRegistry().VehicleEnabled(*this);
    EnsureRig();
}

// engineRunning_, the gear and the reverse state are left alone, so a vehicle switched off with a
// running engine comes back with it running.
void VehicleController::OnDisabled() {
    DropRig();
    engineStarting_ = false;
    if (AudioSource* source = engineSoundSource.Get()) source->Stop();
    zones_.clear();  // no leave comes for a zone left while switched off
    SceneRegistry().VehicleDisabled(*this);
}

void VehicleController::ReportOnce(int what, const std::string& message) {
    const unsigned bit = 1u << what;
    if (reported_ & bit) return;
    reported_ |= bit;
    Log::Warning("VehicleController on \"" + GetObject().Path() + "\": " + message);
}

// Returns true just when rig_ exists and its body is alive, which OnFixedStep and Drive rely on
// when they dereference both. A rig whose body has gone is dropped, and a RigidBody now on the
// object gets a new one.
bool VehicleController::EnsureRig() {
    if (rig_) {
        if (rig_->body) return true;
        DropRig();
    }
    auto* physics = GetWorld().GetSystem<PhysicsWorld>();
    if (!physics) return false;  // the RigidBody says so already
    RigidBody* rb = GetObject().GetComponent<RigidBody>();
    if (!rb) {
        ReportOnce(kNoBody, "it needs a RigidBody on its object; it does not drive");
        return false;
    }
    rig_ = std::make_unique<vehicle::Rig>(BulletWorld(*physics), *rb);
    return true;
}

void VehicleController::DropRig() {
    rig_.reset();
}

// Falls back to a component lookup so that Speed also works while no rig exists, such as when the
// vehicle is disabled.
RigidBody* VehicleController::Rigid() const {
    if (rig_ && rig_->body) return rig_->body.Get();
    return GetObject().GetComponent<RigidBody>();
}

float VehicleController::Speed() const {
    const RigidBody* rb = Rigid();
    if (!rb) return 0.0f;
    const glm::vec3 forward = GetObject().Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    // The projection leaves out sideways sliding and falling; 10 m/s straight ahead gives 36 km/h.
    return glm::dot(rb->Velocity(), forward) * 3.6f;
}

float VehicleController::EngineTorqueAt(float rpm) const {
    // Written as a negated comparison so that a NaN torque also gives 0.
    if (!std::isfinite(rpm) || !(maxEngineTorque > 0.0f)) return 0.0f;
    const float lo = std::max(0.0f, minEngineRPM);
    // Keeping hi at least 1 rpm above lo makes the clamp range valid and rules out a zero divisor,
    // whatever the fields hold.
    const float hi = std::max(maxEngineRPM, lo + 1.0f);
    if (rpm > hi) return 0.0f;  // the limiter
    const float peak = std::clamp(maxEngineTorqueAtRPM, lo, hi);
    float share;
    if (rpm <= peak) {
        // 60 % at idle, rising (steep first, then flattening) to the peak.
        const float t = peak > lo ? std::clamp((rpm - lo) / (peak - lo), 0.0f, 1.0f) : 1.0f;
        // With the default fields, 1300 rpm gives t = 0.5 and a share of 0.6 + 0.4 * 0.5 * 1.5 =
        // 0.9, so 225 N·m.
        share = 0.6f + 0.4f * t * (2.0f - t);
    } else {
        // Falling off past the peak to 60 % at the limiter.
        const float t = (rpm - peak) / (hi - peak);
        share = 1.0f - 0.4f * t * t;
    }
    return maxEngineTorque * share;
}

bool VehicleController::WheelGrounded(int wheel) const {
    if (!rig_ || wheel < 0 || wheel >= 4) return false;
    return rig_->action.getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

int VehicleController::GroundedWheelCount() const {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += WheelGrounded(i) ? 1 : 0;
    return n;
}

void VehicleController::StartEngine(bool instant) {
    if (engineRunning_ || engineStarting_) return;
    // A disabled vehicle starts at once, without a sequence, and so does one whose engineStartTime
    // is zero, negative or NaN.
    if (instant || !(engineStartTime > 0.0f) || !IsActiveAndEnabled()) {
        engineRunning_ = true;
        return;
    }
    engineStarting_ = true;
    StartSequence(StartAfterDelay(engineStartTime));
}

Sequence VehicleController::StartAfterDelay(float seconds) {
    co_await Wait(seconds);
    engineStarting_ = false;
    engineRunning_ = true;
}

void VehicleController::KillEngine() {
    // Without this the pending StartAfterDelay would switch the engine back on after the kill. It
    // stops every sequence of this behaviour, so another one added later would end here too.
    if (engineStarting_) StopAllSequences();
    engineStarting_ = false;
    engineRunning_ = false;
}

// Even indices are left and the first two are front. With the default fields wheel 2, rear left,
// lies at (-0.85, 0, -1.3).
glm::vec3 VehicleController::WheelCentre(int wheel) const {
    if (wheels_[wheel].fromModel) return wheels_[wheel].centre;
    const float x = (wheel % 2 == 0 ? -0.5f : 0.5f) * trackWidth;
    const float z = (wheel < 2 ? 0.5f : -0.5f) * wheelbase;
    return {x, wheelHeight, z};
}

void VehicleController::OnFixedStep() {
    if (!EnsureRig()) return;
    RigidBody* rb = rig_->body.Get();
    // Returning here leaves the wheel forces, gear and engine speed as the last driven step set
    // them; the action skips a kinematic body as well.
    if (rb->IsKinematic()) {
        ReportOnce(kKinematic, "its RigidBody is kinematic; a vehicle needs a dynamic body");
        return;
    }
    Drive(GetTime().DeltaTime());
}

// What the steps of one fixed step's driving hand on to the next.
struct VehicleController::DriveStep {
    float dt = 0.0f;
    float radius = 0.0f, rearRadius = 0.0f;  // front and rear wheels'
    float drivenRadius = 0.0f;               // the wheels the engine turns
    float mass = 0.0f;
    VehicleInputs in;
    bool controlled = false;
    float speedMs = 0.0f, kmh = 0.0f;  // forward
    bool running = false;
    float drive = 0.0f, brake = 0.0f;  // in the direction driven
    float RadiusOf(int wheel) const { return wheel < 2 ? radius : rearRadius; }
};

void VehicleController::Drive(float dt) {
    DriveStep s;
    s.dt = dt;
    SetUpWheels(s);
    ReadControls(s);
    const float coupled = ShiftGears(s);
    RunEngine(s, coupled);
    PushWheels(s);
    Steer(s);
    // A sleeping chassis would ignore all of this: the controls asking for motion wake it.
    if (s.controlled && s.running && s.drive > 0.01f) rig_->body->WakeUp();
}

// Wheels and suspension from the fields (they may change at run time).
void VehicleController::SetUpWheels(DriveStep& s) {
    RigidBody& rb = *rig_->body;
    btRaycastVehicle& car = rig_->action;
    float radius = wheelRadius;
    if (!(radius >= 0.05f) || !std::isfinite(radius)) {
        ReportOnce(kBadRadius,
                   "wheelRadius " + std::to_string(wheelRadius) + " m is not usable; using 0.05 m");
        radius = 0.05f;
    }
    // Rear wheels may be bigger (a classic tractor's); 0 means the same as the front.
    const float rearRadius =
        rearWheelRadius >= 0.05f && std::isfinite(rearWheelRadius) ? rearWheelRadius : radius;
    s.radius = radius;
    s.rearRadius = rearRadius;
    // The speed the engine sees comes from the wheels it turns.
    s.drivenRadius = wheelDrive == WheelDrive::Front  ? radius
                     : wheelDrive == WheelDrive::Rear ? rearRadius
                                                      : 0.5f * (radius + rearRadius);
    const float rest = std::max(0.01f, suspensionRestLength);
    const glm::vec3 com = rb.CenterOfMass();
    s.mass = rb.Mass();
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = car.getWheelInfo(i);
        w.m_chassisConnectionPointCS = vehicle::Bt(WheelCentre(i) + vehicle::kUp * rest - com);
        w.m_suspensionRestLength1 = rest;
        w.m_maxSuspensionTravelCm = std::max(0.0f, suspensionTravel) * 100.0f;
        w.m_wheelsRadius = s.RadiusOf(i);
        w.m_suspensionStiffness = std::max(0.0f, suspensionStiffness);
        w.m_wheelsDampingCompression = std::max(0.0f, suspensionCompression);
        w.m_wheelsDampingRelaxation = std::max(0.0f, suspensionDamping);
        w.m_rollInfluence = std::clamp(rollInfluence, 0.0f, 1.0f);
        // Ten times the whole weight on one wheel: a limit for impacts, never for the load.
        w.m_maxSuspensionForce = s.mass * vehicle::kGravity * 10.0f;
    }
}

// The controls, and what they ask of the engine and brakes (reverse included).
void VehicleController::ReadControls(DriveStep& s) {
    const RigidBody& rb = *rig_->body;
    const Object& self = GetObject();
    VehicleInputs& in = s.in;
    const VehicleInputs* source = nullptr;
    if (canControl) {
        if (!isPlayerVehicle)
            source = &driverInputs;
        else if (SceneRegistry().ActivePlayerVehicle() == this)
            source = &InputManager().Inputs();
    }
    s.controlled = source != nullptr;
    if (source) {
        in.throttle = vehicle::Finite01(source->throttle);
        in.brake = vehicle::Finite01(source->brake);
        in.steer = std::isfinite(source->steer) ? std::clamp(source->steer, -1.0f, 1.0f) : 0.0f;
        in.handbrake = vehicle::Finite01(source->handbrake);
        in.boost = vehicle::Finite01(source->boost);
    }
    applied_ = in;

    const glm::vec3 forward = self.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    s.speedMs = glm::dot(rb.Velocity(), forward);
    s.kmh = s.speedMs * 3.6f;
    const float kmh = s.kmh;
    const bool running = s.running = engineRunning_;

    // Brake held at a standstill for a moment engages reverse (so a stop is a stop first);
    // throttle at a standstill takes it out.
    if (running && !reversing_ && in.brake > 0.1f && in.throttle < 0.1f && kmh < 1.0f) {
        standstill_ += s.dt;
        if (standstill_ >= kReverseDelay) reversing_ = true;
    } else {
        standstill_ = 0.0f;
        if (running && reversing_ && in.throttle > 0.1f && in.brake < 0.1f && kmh > -1.5f)
            reversing_ = false;
    }
    s.drive = running ? (reversing_ ? in.brake : in.throttle) : 0.0f;
    s.brake = reversing_ ? in.throttle : in.brake;
    boosting_ = running && useBoost && !reversing_ && in.boost > 0.5f && s.drive > 0.0f;
}

// The ratio from the engine to the wheels in the gear engaged.
float VehicleController::TotalRatio() const {
    const int gears = static_cast<int>(gearRatios.size());
    const float g = reversing_ ? reverseGearRatio : (gears > 0 ? gearRatios[gear_] : 1.0f);
    return std::max(0.01f, std::abs(g * finalDriveRatio));
}

// Shifts up and down with the engine speed the wheels give; that speed in the gear now.
float VehicleController::ShiftGears(const DriveStep& s) {
    const int gears = static_cast<int>(gearRatios.size());
    if (gears == 0) ReportOnce(kNoGears, "it has no gearRatios; driving in a single 1:1 gear");
    gear_ = std::clamp(gear_, 0, std::max(0, gears - 1));
    if (reversing_) gear_ = 0;
    const float wheelRpm = std::abs(s.speedMs) / (2.0f * vehicle::kPi * s.drivenRadius) * 60.0f;
    float coupled = wheelRpm * TotalRatio();
    if (shiftTimer_ > 0.0f) {
        shiftTimer_ -= s.dt;
    } else if (s.running && !reversing_) {
        if (coupled > gearShiftUpRPM && gear_ + 1 < gears && s.drive > 0.0f) {
            ++gear_;
            shiftTimer_ = gearShiftTime;
        } else if (coupled < gearShiftDownRPM && gear_ > 0) {
            --gear_;
            shiftTimer_ = gearShiftTime;
        }
        coupled = wheelRpm * TotalRatio();
    }
    return coupled;
}

// Engine speed: follows the wheels, and the throttle while the clutch slips.
void VehicleController::RunEngine(const DriveStep& s, float coupled) {
    const float lo = std::max(0.0f, minEngineRPM);
    const float hi = std::max(maxEngineRPM, lo + 1.0f);
    float target = 0.0f;
    if (s.running) {
        const float peak = std::clamp(maxEngineTorqueAtRPM, lo, hi);
        const float launch = lo + s.drive * (peak - lo);
        target = std::clamp(std::max(coupled, launch), lo, hi);
    }
    engineRPM_ += (target - engineRPM_) * std::min(1.0f, s.dt * 6.0f);
    driveAmount_ = s.drive;
}

// Forces at the wheels: the engine's through the gears, the brakes, the ground's grip.
void VehicleController::PushWheels(const DriveStep& s) {
    btRaycastVehicle& car = rig_->action;
    const float dt = s.dt, drive = s.drive, brake = s.brake, kmh = s.kmh;
    const bool running = s.running;
    const float lo = std::max(0.0f, minEngineRPM);
    float torque = drive * EngineTorqueAt(std::max(engineRPM_, lo));
    if (boosting_) torque *= std::max(0.0f, boostTorqueMultiplier);
    if (shiftTimer_ > 0.0f) torque = 0.0f;
    const float limit =
        reversing_ ? maxReverseSpeed : maxSpeed * (boosting_ ? boostSpeedMultiplier : 1.0f);
    const float along = reversing_ ? -kmh : kmh;  // speed in the direction driven
    const float limiter = std::clamp((limit - along) / 2.0f, 0.0f, 1.0f);
    // Torque at the wheel's axle, so a force per wheel of its own radius.
    float wheelTorque = torque * TotalRatio() * limiter;
    if (reversing_) wheelTorque = -wheelTorque;
    const bool braking = brake > 0.01f;
    const float handbrake = running ? s.in.handbrake : 1.0f;  // parked when the engine is off
    const float coastImpulse =
        drive < 0.01f && !braking ? std::max(0.0f, coastDeceleration) * s.mass / 4.0f * dt : 0.0f;
    const int driven = wheelDrive == WheelDrive::All ? 4 : 2;
    const float grip = std::max(0.0f, frictionSlip) * GroundGrip();
    const float rearGrip = grip * (1.0f + (std::clamp(handbrakeGrip, 0.0f, 1.0f) - 1.0f) *
                                              (running ? s.in.handbrake : 0.0f));
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const bool isDriven =
            wheelDrive == WheelDrive::All ||
            (front ? wheelDrive == WheelDrive::Front : wheelDrive == WheelDrive::Rear);
        const float r = s.RadiusOf(i);
        float force = isDriven && !braking ? wheelTorque / r / static_cast<float>(driven) : 0.0f;
        float b = std::max(brake * std::max(0.0f, brakeTorque) / r * dt, coastImpulse);
        if (!front) {
            b = std::max(b, handbrake * std::max(0.0f, handbrakeTorque) / r * dt);
            if (handbrake > 0.1f) force = 0.0f;
        }
        btWheelInfo& w = car.getWheelInfo(i);
        w.m_frictionSlip = front ? grip : rearGrip;
        // Off the ground a tyre has nothing to dig into (and Bullet gives it no push).
        if (w.m_raycastInfo.m_isInContact)
            force = Traction(i, force, w.m_frictionSlip * std::max(0.0f, w.m_wheelsSuspensionForce),
                             dt);
        else
            spin_[i] = 0.0f;
        // A spinning tyre is seen turning faster than the ground goes by.
        w.m_rotation += std::copysign(spin_[i] * kSpinShownRate * dt, force);
        car.applyEngineForce(force, i);
        car.setBrake(b, i);
    }

    // Wheelspin is said from half dug in until the tyres grip again.
    const float deepest = *std::max_element(std::begin(spin_), std::end(spin_));
    spinning_ = deepest > 0.5f || (spinning_ && deepest > 0.0f);
}

// Steering, narrower with speed.
void VehicleController::Steer(const DriveStep& s) {
    btRaycastVehicle& car = rig_->action;
    const float atSpeed = std::max(0.1f, highSpeedSteerAngleAtSpeed);
    const float lockShare = std::clamp(std::abs(s.kmh) / atSpeed, 0.0f, 1.0f);
    const float lock = steerAngle + (highSpeedSteerAngle - steerAngle) * lockShare;
    const float wanted = s.in.steer * lock;
    if (steerSpeed > 0.0f) {
        const float stepDeg = steerSpeed * s.dt;
        steerAngle_ += std::clamp(wanted - steerAngle_, -stepDeg, stepDeg);
    } else {
        steerAngle_ = wanted;
    }
    const float steerRad = glm::radians(steerAngle_);
    car.setSteeringValue(steerRad, 0);
    car.setSteeringValue(steerRad, 1);
    car.setSteeringValue(0.0f, 2);
    car.setSteeringValue(0.0f, 3);
}

// A tyre pushes at most its grip (the ground's hold on its load). Asked for more, it spins and
// digs in: the longer it spins, the less of its grip it still pulls with. Asked for less, it
// climbs out of its rut at once. Flooring it on wet ground pulls less than easing off now and
// then.
float VehicleController::Traction(int wheel, float force, float wheelGrip, float dt) {
    float& spin = spin_[wheel];
    const float asked = std::abs(force);
    if (asked > wheelGrip && asked > 0.0f)
        spin += spinUpTime > 0.0f ? dt / spinUpTime : 1.0f;
    else
        spin -= spinRecoverTime > 0.0f ? dt / spinRecoverTime : 1.0f;
    spin = std::clamp(spin, 0.0f, 1.0f);
    const float keep = 1.0f - (1.0f - std::clamp(spinGripShare, 0.0f, 1.0f)) * spin;
    return std::copysign(std::min(asked, wheelGrip) * keep, force);
}

float VehicleController::WheelSpin(int wheel) const {
    return wheel >= 0 && wheel < 4 ? spin_[wheel] : 0.0f;
}

float VehicleController::GroundGrip() const {
    float grip = 1.0f;
    bool any = false;
    for (const Ref<GripZone>& z : zones_)
        if (const GripZone* zone = z.Get(); zone && zone->IsActiveAndEnabled()) {
            const float g = std::isfinite(zone->grip) ? std::clamp(zone->grip, 0.0f, 2.0f) : 1.0f;
            // The first zone replaces the starting 1 instead of being compared with it, so a lone
            // zone of 1.5 raises the grip. Zones of 1.5 and 0.6 together give 0.6.
            grip = any ? std::min(grip, g) : g;
            any = true;
        }
    return grip;
}

void VehicleController::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (GripZone* zone = other->GetObject().GetComponent<GripZone>()) {
        std::erase_if(zones_, [](const Ref<GripZone>& z) { return !z; });
        // Duplicates are kept on purpose of counting: each enter adds an entry and each leave
        // removes one, so a zone entered through two colliders holds until both are left.
        zones_.emplace_back(zone);
    }
}

void VehicleController::OnTriggerLeave(Collider* other) {
    if (!other) return;
    if (GripZone* zone = other->GetObject().GetComponent<GripZone>()) {
        const auto it = std::find_if(zones_.begin(), zones_.end(),
                                     [zone](const Ref<GripZone>& z) { return z.Get() == zone; });
        if (it != zones_.end()) zones_.erase(it);
    }
}

void VehicleController::OnFrame() {
    UpdateWheelModels();
    UpdateEngineSound();
}

void VehicleController::UpdateWheelModels() {
    if (!rig_) return;
    const Ref<Object>* models[4] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel,
                                    &rearRightWheel};
    const Object& self = GetObject();
    const glm::vec3 pos = self.Position();
    const glm::quat rot = self.Rotation();
    for (int i = 0; i < 4; ++i) {
        Object* model = models[i]->Get();
        if (!model) continue;
        btWheelInfo& w = rig_->action.getWheelInfo(i);
        // Written back to Bullet, which keeps adding to this angle; whole turns look the same, and
        // a small value keeps its float precision on long drives.
        w.m_rotation = std::fmod(w.m_rotation, 2.0f * vehicle::kPi);
        // A compressed suspension is shorter than at rest, so the wheel moves up: 0.3 m at rest
        // and 0.22 m measured raises it by 0.08 m.
        const float rise = rig_->action.cast
                               ? w.m_suspensionRestLength1 - w.m_raycastInfo.m_suspensionLength
                               : 0.0f;
        const glm::vec3 centre = WheelCentre(i) + vehicle::kUp * rise;
        // The roll applies first and the steering after it, so the axle turns with the steering. A
        // positive roll moves the wheel's top towards +Z, and a positive steering angle points it
        // towards +X.
        const glm::quat turn = glm::angleAxis(static_cast<float>(w.m_steering), vehicle::kUp) *
                               glm::angleAxis(static_cast<float>(w.m_rotation), vehicle::kRight);
        model->SetPositionAndRotation(pos + rot * centre, rot * turn * wheels_[i].rotation);
    }
}

void VehicleController::UpdateEngineSound() {
    AudioSource* source = engineSoundSource.Get();
    if (!source) return;
    if (!engineRunning_) {
        if (source->IsPlaying()) source->Stop();
        return;
    }
    std::shared_ptr<AudioClip> clip =
        engineSound ? engineSound.ptr : vehicle::SynthesizedEngineLoop();
    // Compared by pointer, so a clip changed at run time is taken up at the next frame and an
    // unchanged one is left alone.
    if (source->clip.ptr != clip) source->clip = Asset<AudioClip>{clip, engineSound.path};
    if (!source->IsPlaying() && source->IsActiveAndEnabled()) source->Play();
    const float lo = std::max(0.0f, minEngineRPM);
    const float hi = std::max(maxEngineRPM, lo + 1.0f);
    // Clamped because engineRPM_ lies below idle while the engine spins up. By default 1900 rpm
    // gives 0.5, hence a pitch of 1.15.
    const float rev = std::clamp((engineRPM_ - lo) / (hi - lo), 0.0f, 1.0f);
    source->pitch =
        std::clamp(engineMinPitch + (engineMaxPitch - engineMinPitch) * rev, 0.01f, 4.0f);
    const float open = engineMinVolume + (engineMaxVolume - engineMinVolume) * rev;
    // Blends from the idle volume to the open-throttle volume by pedal: at 1900 rpm the latter is
    // 0.75, so half throttle gives 0.35 + 0.4 * 0.5 = 0.55.
    source->volume =
        std::clamp(engineIdleVolume + (open - engineIdleVolume) * driveAmount_, 0.0f, 1.0f);
}

}  // namespace furrow
