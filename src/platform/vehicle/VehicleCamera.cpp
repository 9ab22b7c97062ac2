/*
 * Places a follow camera once per late frame. OnLateFrame finds the vehicle, turns its forward
 * direction into a yaw, carries that into heading_, eases the orbit back, and sums heading, orbit
 * and win yaw into one rotation from which the top or third person view is set. Orbit and
 * ResetOrbit only change stored state, which shows at the next late frame. In third person
 * Unobstructed may then shorten the line to the eye, remembering in pulledIn_ how far it has come
 * in.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneRegistry.h"

namespace furrow {
namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

// Difference a - b in degrees, wrapped into -180..180.
float AngleDelta(float a, float b) {
    // fmod keeps the sign of its input, so the result may lie a turn off: 350 - 10 gives 340,
    // which becomes -20, the short way round.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float Towards(float value, float goal, float step) {
    // Never overshoots the goal. The step must not be negative, or the clamp bounds would cross;
    // callers ensure it with max.
    return value + std::clamp(goal - value, -step, step);
}

glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp);
}

}  // namespace

VehicleCamera::VehicleCamera() : VehicleBehaviour(TickLate) {}

void VehicleCamera::OnCreated() {
    // Without this the first late frame would see a changed tpsDistance and overwrite a
    // tpsFarDistance set on its own.
    lastTpsDistance_ = tpsDistance;
}

void VehicleCamera::OnEnabled() {
    SceneRegistry().CameraEnabled(*this);
}

void VehicleCamera::OnDisabled() {
    SceneRegistry().CameraDisabled(*this);
}

void VehicleCamera::SetTarget(VehicleController* vehicle) {
    target = vehicle;
    // Null keeps the present distances and leaves Followed to fall back on the active player
    // vehicle.
    if (!vehicle) return;
    tpsDistance = vehicle->tpsDistance;
    tpsHeight = vehicle->tpsHeight;
    tpsFarDistance = tpsDistance;
    lastTpsDistance_ = tpsDistance;
    // Makes the next late frame snap to the new vehicle's heading instead of swinging over from
    // the old one.
    hasHeading_ = false;
}

VehicleController* VehicleCamera::Followed() const {
    if (VehicleController* t = target.Get()) return t;
    return SceneRegistry().ActivePlayerVehicle();
}

bool VehicleCamera::OrbitAllowed() const {
    return cameraMode == VehicleCameraMode::ThirdPerson ? useOrbitInTPSCameraMode
                                                        : useOrbitInTopCameraMode;
}

void VehicleCamera::Orbit(glm::vec2 dragPixels) {
    // Drags add up in the stored yaw, so a single NaN would stay there until a reset.
    if (!OrbitAllowed() || !std::isfinite(dragPixels.x) || !std::isfinite(dragPixels.y)) return;
    orbitYaw_ = std::fmod(orbitYaw_ + dragPixels.x * orbitSensitivity, 360.0f);
    // The inner max keeps the clamp bounds in order when minOrbitPitch is set above maxOrbitPitch.
    orbitPitch_ = std::clamp(orbitPitch_ + dragPixels.y * orbitSensitivity, minOrbitPitch,
                             std::max(minOrbitPitch, maxOrbitPitch));
    lastOrbitTime_ = GetTime().TimeSinceStart();
}

void VehicleCamera::ResetOrbit() {
    orbitYaw_ = 0.0f;
    orbitPitch_ = 0.0f;
}

void VehicleCamera::OnLateFrame() {
    VehicleController* vehicle = Followed();
    if (!vehicle) return;
    const Time& time = GetTime();
    const float dt = time.DeltaTime();
    if (tpsDistance != lastTpsDistance_) {
        tpsFarDistance = tpsDistance;
        lastTpsDistance_ = tpsDistance;
    }

    const Object& v = vehicle->GetObject();
    const glm::vec3 pos = v.Position();
    glm::vec3 forward = v.Forward();
    forward.y = 0.0f;
    // A vehicle pointing straight up or down has no usable yaw, so the last heading is held.
    const float vehicleYaw = glm::length(forward) > 1e-4f
                                 ? glm::degrees(std::atan2(forward.x, forward.z))
                                 : (hasHeading_ ? heading_ : 0.0f);
    // The exponential makes the catching up independent of frame rate: at damping 4 and a 0.1 s
    // frame, about a third of the gap closes.
    if (!hasHeading_ || tpsLockY)
        heading_ = vehicleYaw;
    else
        heading_ += AngleDelta(vehicleYaw, heading_) *
                    (1.0f - std::exp(-std::max(0.0f, tpsYawDamping) * dt));
    heading_ = std::fmod(heading_, 360.0f);
    hasHeading_ = true;

    if (useOrbitReset && time.TimeSinceStart() - lastOrbitTime_ > orbitResetDelay) {
        const float step = std::max(0.0f, orbitResetSpeed) * dt;
        // Wrapping first sends the yaw home the short way: 300 becomes -60 and rises to 0.
        orbitYaw_ = Towards(AngleDelta(orbitYaw_, 0.0f), 0.0f, step);
        orbitPitch_ = Towards(orbitPitch_, 0.0f, step);
    }
    if (lookBackAtWin) {
        // Each time the win view switches on, it starts from the vehicle's front again.
        if (!winViewOn_) winYaw_ = 180.0f;
        winYaw_ = std::fmod(winYaw_ + winOrbitSpeed * time.UnscaledDeltaTime(), 360.0f);
    }
    winViewOn_ = lookBackAtWin;

    Object& self = GetObject();
    const glm::quat heading =
        Yaw(heading_ + orbitYaw_ + tpsHeadingOffset + (lookBackAtWin ? winYaw_ : 0.0f));
    if (cameraMode == VehicleCameraMode::Top) {
        const glm::vec3 eye = pos + kUp * topHeight + heading * glm::vec3(0, 0, -topDistance);
        self.SetPosition(eye);
        // Looking straight down, world up would be parallel to the view, so the heading serves as
        // the up direction.
        self.LookAt(pos, heading * glm::vec3(0, 0, 1));
        return;
    }
    // The offset turns with the vehicle's own yaw, not the damped or orbited heading, so the pivot
    // stays put on the vehicle while the view swings.
    const glm::vec3 pivot = pos + Yaw(vehicleYaw) * tpsOffset;
    const float distance = std::max(0.1f, tpsFarDistance);
    const glm::quat pitch = glm::angleAxis(glm::radians(orbitPitch_), kRight);
    const glm::vec3 eye = pivot + heading * (pitch * glm::vec3(0.0f, tpsHeight, -distance));
    const glm::vec3 look = pivot + kUp * tpsLookHeight;
    // Obstacles are judged from the vehicle, not from the ground ahead of it.
    self.SetPosition(avoidObstacles ? Unobstructed(look, eye, dt) : eye);
    // The win view frames the vehicle itself.
    const float ahead = lookBackAtWin ? 0.0f : std::max(0.0f, tpsLookAhead);
    self.LookAt(look + heading * glm::vec3(0.0f, 0.0f, ahead));
}

// Where the camera may stand on its line from the look point: snapped in front of the first
// static collider at once (a view through a tree is never drawn), eased back out once clear.
glm::vec3 VehicleCamera::Unobstructed(const glm::vec3& look, const glm::vec3& eye, float dt) {
    const glm::vec3 toEye = eye - look;
    const float full = glm::length(toEye);
    PhysicsWorld* physics = GetWorld().GetSystem<PhysicsWorld>();
    // Written as a negated comparison so that a NaN length also returns here, before the division.
    if (!physics || !(full > 1e-3f)) return eye;
    const glm::vec3 dir = toEye / full;
    const float margin = std::max(0.0f, obstacleMargin);
    float allowed = full;
    RaycastHit hit;
    // The ray runs on past the eye by the margin, so a wall just behind it counts too. With a full
    // length of 7 and margin 0.3, a hit at 4 allows 3.7; a hit at 0.5 would allow 0.2 but is
    // raised to the minimum of 1.
    if (physics->RaycastStatic(look, dir, full + margin, hit))
        allowed = std::clamp(hit.distance - margin, std::min(full, obstacleMinDistance), full);
    const float needed = full - allowed;
    if (needed > pulledIn_)
        pulledIn_ = needed;
    else
        pulledIn_ = std::max(needed, pulledIn_ - std::max(0.0f, obstacleReleaseSpeed) * dt);
    return look + dir * (full - pulledIn_);
}

}  // namespace furrow
