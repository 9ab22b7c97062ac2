#include "gameplay/TugOfWar.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GameManager.h"
#include "platform/engine/Angles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/RopeJoint.h"
#include "platform/render/LineRenderer.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {
namespace {

constexpr int kRopePoints = 12;

float Yaw(const Object& o) {
    return HeadingDegrees(o.Forward());
}

}  // namespace

TugOfWar::TugOfWar() : Component(TickFixed | TickFrame) {}

void TugOfWar::OnFirstRun() {
    VehicleController* them = opponent.Get();
    RopeJoint* joint = rope.Get();
    GameManager* gm = GameManager::GetInstance(GetWorld());
    Object* player = gm ? gm->selectedVehicle.Get() : nullptr;
    if (!them || !joint || !player) {
        Log::Warning("TugOfWar on \"" + GetObject().Path() +
                     "\": needs its opponent, its rope and the player's vehicle; no match");
        stopped_ = true;
        return;
    }
    heading_ = Yaw(them->GetObject());
    if (VehicleCamera* cam = gm->vehicleCamera.Get(); cam && cameraDistance > 0.0f) {
        cam->tpsOffset = {0.0f, 0.0f, -cameraPivotBehind};
        cam->tpsDistance = cameraDistance;
        cam->tpsHeight = cameraHeight;
        cam->tpsHeadingOffset = cameraAngle;
        cam->tpsLockY = true;
    }
    joint->connectedBody = player->GetComponent<RigidBody>();
    // The hitch, or the middle of the vehicle's back without one.
    if (const Object* hitch = player->Find(hitchName))
        joint->connectedAnchor = player->InverseTransformPoint(hitch->Position());
    else
        joint->connectedAnchor = {0.0f, 0.6f, -2.0f};
    DrawRope();
}

void TugOfWar::OnFixedStep() {
    VehicleController* them = opponent.Get();
    if (!them || stopped_) return;
    VehicleInputs& in = them->driverInputs;
    if (pulling_ < 0.0f) {
        const GameManager* gm = GameManager::GetInstance(GetWorld());
        const VehicleController* mine = gm ? gm->selectedVehicleController.Get() : nullptr;
        if (!mine || !mine->EngineRunning()) {
            in = VehicleInputs{};
            in.handbrake = 1.0f;  // waits where it stands
            return;
        }
        pulling_ = 0.0f;
        them->StartEngine(true);
        for (RigidBody* rb : {them->Rigid(), mine->Rigid()})
            if (rb) rb->SetLinearDamping(std::clamp(groundDrag, 0.0f, 1.0f));
    }
    pulling_ += GetTime().DeltaTime();
    const float delay = std::max(0.0f, startDelay);
    const float ramp = rampTime > 0.0f ? std::clamp((pulling_ - delay) / rampTime, 0.0f, 1.0f)
                                       : (pulling_ >= delay ? 1.0f : 0.0f);
    const float heave =
        surgePeriod > 0.0f
            ? 1.0f + surge * std::sin(2.0f * 3.14159265f * (pulling_ - delay) / surgePeriod)
            : 1.0f;
    effort_ = std::clamp(pull * heave, 0.0f, 1.0f) * ramp;
    in.throttle = effort_;
    in.brake = 0.0f;
    in.handbrake = 0.0f;
    in.steer = std::clamp(steerGain * AngleDelta(heading_, Yaw(them->GetObject())), -1.0f, 1.0f);
}

void TugOfWar::Stop() {
    stopped_ = true;
    effort_ = 0.0f;
    if (VehicleController* them = opponent.Get()) {
        them->driverInputs = VehicleInputs{};
        them->driverInputs.handbrake = 1.0f;
    }
}

void TugOfWar::OnFrame() {
    DrawRope();
}

// A slack rope hangs in a curve below its ends; a taut one runs straight.
void TugOfWar::DrawRope() {
    LineRenderer* line = ropeLine.Get();
    const RopeJoint* joint = rope.Get();
    if (!line || !joint) return;
    const glm::vec3 a = joint->AnchorPosition();
    const glm::vec3 b = joint->ConnectedAnchorPosition();
    const float span = glm::length(b - a);
    const float slack = std::max(0.0f, joint->length - span);
    const float sag = std::sqrt(slack * std::max(joint->length, 0.0f) * 0.375f);
    if (line->PositionCount() != kRopePoints) line->SetPositionCount(kRopePoints);
    line->useWorldSpace = true;
    for (int i = 0; i < kRopePoints; ++i) {
        const float t = static_cast<float>(i) / (kRopePoints - 1);
        glm::vec3 p = a + (b - a) * t;
        p.y -= sag * 4.0f * t * (1.0f - t);
        line->SetPosition(i, p);
    }
}

void RegisterTugOfWarTypes() {
    RegisterType<TugOfWar>("TugOfWar")
        .Field("opponent", &TugOfWar::opponent)
        .Field("rope", &TugOfWar::rope)
        .Field("ropeLine", &TugOfWar::ropeLine)
        .Field("hitchName", &TugOfWar::hitchName)
        .Field("pull", &TugOfWar::pull)
        .Field("startDelay", &TugOfWar::startDelay)
        .Field("rampTime", &TugOfWar::rampTime)
        .Field("steerGain", &TugOfWar::steerGain)
        .Field("surge", &TugOfWar::surge)
        .Field("surgePeriod", &TugOfWar::surgePeriod)
        .Field("groundDrag", &TugOfWar::groundDrag)
        .Field("cameraPivotBehind", &TugOfWar::cameraPivotBehind)
        .Field("cameraDistance", &TugOfWar::cameraDistance)
        .Field("cameraHeight", &TugOfWar::cameraHeight)
        .Field("cameraAngle", &TugOfWar::cameraAngle)
        .Op("Stop", &TugOfWar::Stop);
}

}  // namespace furrow
