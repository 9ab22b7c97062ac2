/*
 * Drives a vehicle by the clock. OnFirstRun notes the start time and place, and OnFrame turns the
 * seconds since then into throttle, steering or brake in the shared input record; the controller
 * itself is only asked to start its engine and for its speed. Trigger entries gather on the side
 * until the closing summary logs them.
 */
#include "platform/vehicle/VehicleAutoDrive.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"

namespace furrow {

VehicleAutoDrive::VehicleAutoDrive() : VehicleBehaviour(TickFrame) {}

void VehicleAutoDrive::OnFirstRun() {
    start_ = GetTime().TimeSinceStart();
    from_ = GetObject().Position();
    if (auto* vehicle = GetObject().GetComponent<VehicleController>()) {
        vehicle->StartEngine(true);
    } else {
        Log::Warning("VehicleAutoDrive on \"" + GetObject().Path() +
                     "\": there is no VehicleController on its object to drive");
    }
    Log::Debug("AutoDrive: \"" + GetObject().Name() + "\" starts");
}

void VehicleAutoDrive::OnFrame() {
    if (finished_) return;
    const double t = GetTime().TimeSinceStart() - start_;
    // Each frame starts from a blank record, so the frame that ends the run also releases the
    // controls. With the defaults it waits until 0.5 s, drives until 6.5 s and brakes until 8.5 s.
    VehicleInputs& in = InputManager().Inputs();
    in = VehicleInputs{};
    const double driveEnd = startDelay + driveTime;
    if (t < startDelay) return;
    if (t < driveEnd) {
        in.throttle = std::clamp(throttle, 0.0f, 1.0f);
        in.steer = std::clamp(steer, -1.0f, 1.0f);
        return;
    }
    if (t < driveEnd + brakeTime) {
        // Brake to a stop, then hold the handbrake: a brake held at a standstill reverses.
        const auto* vehicle = GetObject().GetComponent<VehicleController>();
        // Chosen anew each frame: a vehicle that rolls off again above 0.5 gets the brake back.
        if (vehicle && vehicle->Speed() > 0.5f)
            in.brake = 1.0f;
        else
            in.handbrake = 1.0f;
        return;
    }
    finished_ = true;
    std::ostringstream line;
    // The distance is the straight line from the start, not the path driven.
    line << "AutoDrive: \"" << GetObject().Name() << "\" stopped after "
         << std::lround(glm::length(GetObject().Position() - from_)) << " m and " << entered_.size()
         << " trigger enters";
    for (std::size_t i = 0; i < entered_.size(); ++i) line << (i == 0 ? ": " : ", ") << entered_[i];
    Log::Debug(line.str());
}

void VehicleAutoDrive::OnTriggerEnter(Collider* other) {
    if (!other) return;
    // A trigger entered twice is listed twice.
    entered_.push_back(other->GetObject().Name());
    Log::Debug("AutoDrive: \"" + GetObject().Name() + "\" entered \"" + other->GetObject().Name() +
               "\"");
}

}  // namespace furrow
