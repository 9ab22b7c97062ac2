#pragma once

#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/VehicleBehaviour.h"

namespace furrow {

class VehicleController;
void RegisterVehicleTypes();

enum class VehicleCameraMode : std::uint8_t {
    ThirdPerson = 0,  // behind and above the vehicle
    Top = 1,          // straight above, looking down
};

// Moves its object (the camera, or a rig holding it) after the vehicle, in late update. It
// follows its target, or the active player vehicle when it has none. Headings are yaw angles
// about +Y; the orbit adds a yaw and a pitch set by drags, and may ease back after a while.
class VehicleCamera final : public VehicleBehaviour {
public:
    FURROW_FIELDS(VehicleCamera);
    VehicleCamera();

    FURROW_FIELD(Ref<VehicleController>, target);  // null: the active player vehicle
    FURROW_FIELD(VehicleCameraMode, cameraMode) = VehicleCameraMode::ThirdPerson;

    // ---- third person
    FURROW_FIELD(float, tpsDistance) = 7.0f;  // metres behind the followed point
    FURROW_FIELD(float, tpsHeight) = 2.5f;    // metres above it
    // Metres it actually follows at: pinch zoom changes it, and it takes tpsDistance's value
    // whenever tpsDistance changes.
    FURROW_FIELD(float, tpsFarDistance) = 7.0f;
    // Moves the followed point, metres in the vehicle's heading (x right, y up, z forward).
    FURROW_FIELD(glm::vec3, tpsOffset){0.0f};
    // Metres above the followed point the camera looks at
    FURROW_FIELD(float, tpsLookHeight) = 1.0f;
    // Metres ahead of the vehicle (in the camera's heading) the camera looks at: the vehicle
    // sits lower on the screen and the ground it drives onto shows above it.
    FURROW_FIELD(float, tpsLookAhead) = 0.0f;
    // The camera's heading is the vehicle's; off, it swings after it (tpsYawDamping).
    FURROW_FIELD(bool, tpsLockY) = true;
    // Degrees round from straight behind (a view from aside)
    FURROW_FIELD(float, tpsHeadingOffset) = 0.0f;
    // Per second: how fast an unlocked heading catches up
    FURROW_FIELD(float, tpsYawDamping) = 4.0f;

    // ---- orbit
    FURROW_FIELD(bool, useOrbitInTPSCameraMode) = true;
    FURROW_FIELD(bool, useOrbitInTopCameraMode) = false;
    FURROW_FIELD(bool, useOrbitReset) = true;      // ease the orbit back to 0 once the drags stop
    FURROW_FIELD(float, orbitResetDelay) = 2.0f;   // seconds without a drag before it eases back
    FURROW_FIELD(float, orbitResetSpeed) = 90.0f;  // degrees per second
    FURROW_FIELD(float, orbitSensitivity) = 0.3f;  // degrees per pixel of drag
    FURROW_FIELD(float, minOrbitPitch) = -10.0f;   // degrees
    FURROW_FIELD(float, maxOrbitPitch) = 60.0f;    // degrees

    // ---- obstacles: in third person the camera comes in front of a static collider (a tree,
    // a building) that stands between it and the vehicle, and goes back out once it is clear.
    bool avoidObstacles = true;
    float obstacleMargin = 0.3f;        // metres kept in front of what the view hits
    float obstacleMinDistance = 1.0f;   // metres from the look point, however close it is
    float obstacleReleaseSpeed = 8.0f;  // metres per second back out once the view is clear

    // ---- top
    FURROW_FIELD(float, topHeight) = 25.0f;   // metres above the vehicle
    FURROW_FIELD(float, topDistance) = 0.0f;  // metres behind it

    // ---- win
    // Looks back at the vehicle from its front and circles it slowly (in real time, so it
    // turns on while the game stands at time scale 0).
    FURROW_FIELD(bool, lookBackAtWin) = false;
    FURROW_FIELD(float, winOrbitSpeed) = 12.0f;  // degrees per second

    // Points the camera at the vehicle: follows it and takes its tpsDistance and tpsHeight.
    void SetTarget(VehicleController* vehicle);
    // The vehicle followed now (target or the active player vehicle), or null.
    VehicleController* Followed() const;
    void SetCameraMode(VehicleCameraMode mode) { cameraMode = mode; }
    // A drag on the screen, pixels (y up): turns the orbit where the mode allows it.
    void Orbit(glm::vec2 dragPixels);
    void ResetOrbit();
    float OrbitYaw() const { return orbitYaw_; }      // degrees
    float OrbitPitch() const { return orbitPitch_; }  // degrees

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrame() override;

private:
    friend void RegisterVehicleTypes();
    bool OrbitAllowed() const;
    glm::vec3 Unobstructed(const glm::vec3& look, const glm::vec3& eye, float dt);

    float orbitYaw_ = 0.0f;
    float orbitPitch_ = 0.0f;
    double lastOrbitTime_ = -1.0e9;
    float heading_ = 0.0f;  // degrees, the followed heading (damped when not locked)
    bool hasHeading_ = false;
    float winYaw_ = 0.0f;
    bool winViewOn_ = false;
    float lastTpsDistance_ = std::numeric_limits<float>::quiet_NaN();
    float pulledIn_ = 0.0f;  // metres the camera stands nearer than its distance (obstacles)
};

}  // namespace furrow
