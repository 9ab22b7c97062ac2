#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/vehicle/VehicleBehaviour.h"

namespace furrow {

class Collider;
void RegisterVehicleTypes();

// A scripted driver for sandboxes and soak runs: on the player's vehicle it starts the engine,
// waits, holds the throttle (and steering) for a while, then brakes to a stop, all through the
// shared VehicleInputs record as a player would. It logs every trigger the vehicle enters, and
// a summary once it has stopped.
class VehicleAutoDrive final : public VehicleBehaviour {
public:
    FURROW_FIELDS(VehicleAutoDrive);
    VehicleAutoDrive();

    FURROW_FIELD(float, throttle) = 1.0f;    // 0..1 while driving
    FURROW_FIELD(float, steer) = 0.0f;       // -1..1 while driving
    FURROW_FIELD(float, startDelay) = 0.5f;  // seconds (scaled) before it drives
    FURROW_FIELD(float, driveTime) = 6.0f;   // seconds of throttle
    // Seconds to brake and stand; then it lets go and reports
    FURROW_FIELD(float, brakeTime) = 2.0f;

    // Names of the objects of the triggers entered so far, in order.
    const std::vector<std::string>& Entered() const { return entered_; }
    bool Finished() const { return finished_; }

protected:
    void OnFirstRun() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider* other) override;

private:
    double start_ = 0.0;
    glm::vec3 from_{0.0f};
    bool finished_ = false;
    std::vector<std::string> entered_;
};

}  // namespace furrow
