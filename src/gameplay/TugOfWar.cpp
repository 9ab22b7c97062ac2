/*
 * Drives the opponent's vehicle through a rope-pulling match and shows its progress. OnFirstRun
 * ties the joint to the player's vehicle and has to succeed before the rest does anything useful.
 * The fixed step then writes the opponent's driver inputs, with pulling_ as the clock that selects
 * waiting, countdown or pulling. The late frame reads that clock and the joint's two ends to
 * refresh the rope, the meter, the status line and the marker. Once stopped_ is set the inputs are
 * no longer rewritten, but the display goes on updating.
 */
#include "gameplay/TugOfWar.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GameManager.h"
#include "platform/engine/Angles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/RopeJoint.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {
namespace {

constexpr int kRopePoints = 12;
constexpr float kRopeRadius = 0.06f;  // metres: a rope lying on the ground rests this high

float Yaw(const Object& o) {
    return HeadingDegrees(o.Forward());
}

// Drops the height, so distances to the lines are measured along the ground, whatever the slope or
// the height of the hitch.
glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// Multiplies the ratio in place, so a second call on the same vehicle would compound the first.
void LowRange(VehicleController& v, float factor) {
    v.finalDriveRatio *= factor;
}

}  // namespace

TugOfWar::TugOfWar() : Component(TickFixed | TickLate) {}

void TugOfWar::OnFirstRun() {
    VehicleController* them = opponent.Get();
    RopeJoint* joint = rope.Get();
    GameManager* gm = GameManager::GetInstance(GetWorld());
    Object* player = gm ? gm->selectedVehicle.Get() : nullptr;
    if (!them || !joint || !player) {
        Log::Warning("TugOfWar on \"" + GetObject().Path() +
                     "\": needs its opponent, its rope and the player's vehicle; no match");
        // Keeps OnFixedStep from driving the opponent. tied_ stays false as well, which holds
        // Standing at 0.5.
        stopped_ = true;
        return;
    }
    player_ = gm->selectedVehicleController;
    heading_ = Yaw(them->GetObject());
    if (VehicleCamera* cam = gm->vehicleCamera.Get(); cam && cameraDistance > 0.0f) {
        cam->tpsOffset = {0.0f, 0.0f, -cameraPivotBehind};
        cam->tpsDistance = cameraDistance;
        cam->tpsHeight = cameraHeight;
        cam->tpsHeadingOffset = cameraAngle;
        cam->tpsLockY = true;
        cam->tpsLookAhead = 0.0f;  // the view is framed on the rope's side, not ahead
    }
    // The lower bound of 1 means the setting can never raise the gearing, and a value that is not
    // finite leaves it unchanged.
    const float range = std::isfinite(lowRange) ? std::clamp(lowRange, 1.0f, 20.0f) : 1.0f;
    LowRange(*them, range);
    if (VehicleController* mine = player_.Get()) LowRange(*mine, range);
    // The joint takes its second anchor in the player's local space, hence the conversion of the
    // hitch's world position below.
    joint->connectedBody = player->GetComponent<RigidBody>();
    // The hitch, or the middle of the vehicle's back without one.
    if (const Object* hitch = player->Find(hitchName))
        joint->connectedAnchor = player->InverseTransformPoint(hitch->Position());
    else
        joint->connectedAnchor = {0.0f, 0.6f, -2.0f};
    // Set before the first ShowStanding, because Standing reports even until the rope is tied.
    tied_ = true;
    DrawRope();
    ShowStanding();
}

void TugOfWar::OnFixedStep() {
    VehicleController* them = opponent.Get();
    if (!them || stopped_) return;
    VehicleInputs& in = them->driverInputs;
    // A negative clock means the match has not begun. The block below the check for a running
    // engine is therefore passed once, and a later stall of the player's engine does not restart
    // the countdown.
    if (pulling_ < 0.0f) {
        const VehicleController* mine = player_.Get();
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
    if (pulling_ < delay) {
        in = VehicleInputs{};
        in.handbrake = 1.0f;  // the countdown: it holds, the player may take up the slack
        return;
    }
    // With a delay of 3 and a rampTime of 4, a clock of 5 gives 0.5. A rampTime of 0 or less means
    // full effort at once.
    const float ramp =
        rampTime > 0.0f ? std::clamp((pulling_ - delay) / rampTime, 0.0f, 1.0f) : 1.0f;
    const float heave =
        surgePeriod > 0.0f
            ? 1.0f + surge * std::sin(2.0f * 3.14159265f * (pulling_ - delay) / surgePeriod)
            : 1.0f;
    // The clamp comes before the ramp, so heaving cannot push the throttle past 1. With the
    // defaults at a clock of 4.25, heave peaks at 1.1, giving 0.88, and the ramp of 0.3125 brings
    // the throttle to 0.275.
    effort_ = std::clamp(pull * heave, 0.0f, 1.0f) * ramp;
    in.throttle = effort_;
    in.brake = 0.0f;
    in.handbrake = 0.0f;
    // The default gain of 0.05 reaches full lock at 20 degrees off the starting heading.
    in.steer = std::clamp(steerGain * AngleDelta(heading_, Yaw(them->GetObject())), -1.0f, 1.0f);
}

void TugOfWar::Stop() {
    stopped_ = true;
    effort_ = 0.0f;
    if (VehicleController* them = opponent.Get()) {
        // These inputs stay in force, since OnFixedStep returns early from now on and does not
        // overwrite them.
        them->driverInputs = VehicleInputs{};
        them->driverInputs.handbrake = 1.0f;
    }
}

float TugOfWar::Standing() const {
    const Object* mine = yourLine.Get();
    const Object* theirs = theirLine.Get();
    const RopeJoint* joint = rope.Get();
    if (!mine || !theirs || !joint || !tied_) return 0.5f;
    const glm::vec2 across = Flat(mine->Position()) - Flat(theirs->Position());
    const float apart = glm::length(across);
    // Written as a negated comparison so that a NaN distance also ends here, as does a pair of
    // lines in the same place, which gives no direction to measure along.
    if (!(apart > 1e-3f)) return 0.5f;
    const glm::vec2 toMine = across / apart;
    // The rival's back (its end of the rope) still to go to the player's line, and the
    // player's back (the hitch) still to go to theirs.
    const float toWin = glm::dot(Flat(mine->Position()) - Flat(joint->AnchorPosition()), toMine);
    const float toLose =
        glm::dot(Flat(joint->ConnectedAnchorPosition()) - Flat(theirs->Position()), toMine);
    const float left = std::max(0.0f, toWin) + std::max(0.0f, toLose);
    if (!(left > 1e-3f)) return 0.5f;
    // With 2 metres still to win and 6 to lose, this is 0.5 + 0.5 * 4 / 8 = 0.75. When toWin
    // reaches 0 first the result is 1, and when toLose does it is 0.
    return std::clamp(0.5f + 0.5f * (std::max(0.0f, toLose) - std::max(0.0f, toWin)) / left, 0.0f,
                      1.0f);
}

void TugOfWar::OnLateFrame() {
    DrawRope();
    ShowStanding();
}

void TugOfWar::ShowStanding() {
    if (Slider* m = meter.Get()) m->SetValueWithoutNotify(Standing());
    if (Text* t = status.Get()) {
        std::string line;
        const VehicleController* mine = player_.Get();
        const float delay = std::max(0.0f, startDelay);
        // The order sets the priority: the wheelspin warning replaces the go text, but neither can
        // cover the countdown. Rounding up makes a delay of 3 read 3, 2, 1, with 2.6 seconds left
        // still showing 3.
        if (stopped_ || pulling_ < 0.0f)
            line.clear();
        else if (pulling_ < delay)
            line = std::to_string(static_cast<int>(std::ceil(delay - pulling_)));
        else if (mine && mine->Spinning())
            line = spinText;
        else if (pulling_ < delay + 1.5f)
            line = goText;
        if (t->text != line) t->text = line;
        // The two flags are equal exactly when the panel's visibility is wrong, so it is switched
        // only on a change.
        if (Object* panel = statusPanel.Get(); panel && panel->ActiveSelf() == line.empty())
            panel->SetActive(!line.empty());
    }
    RectTransform* marker = you.Get();
    if (!marker) return;
    const VehicleController* mine = player_.Get();
    const GameManager* gm = GameManager::GetInstance(GetWorld());
    const Camera* cam = gm ? gm->vehicleMainCamera.Get() : nullptr;
    bool show = false;
    if (mine && cam && cam->IsActiveAndEnabled()) {
        const glm::vec3 at = mine->GetObject().Position() + glm::vec3(0.0f, youHeight, 0.0f);
        const glm::vec3 screen = cam->WorldToScreenPoint(at);
        // A point behind the camera can still project to screen coordinates, so the depth must be
        // positive before the marker is placed.
        show = screen.z > 0.0f && std::isfinite(screen.x) && std::isfinite(screen.y);
        if (show) marker->SetScreenPosition({screen.x, screen.y});
    }
    if (marker->GetObject().ActiveSelf() != show) marker->GetObject().SetActive(show);
}

// A slack rope hangs in a curve below its ends, and lies on the ground where the curve would
// go through it; a taut one runs straight.
void TugOfWar::DrawRope() {
    LineRenderer* line = ropeLine.Get();
    const RopeJoint* joint = rope.Get();
    if (!line || !joint) return;
    const glm::vec3 a = joint->AnchorPosition();
    const glm::vec3 b = joint->ConnectedAnchorPosition();
    const float span = glm::length(b - a);
    const float slack = std::max(0.0f, joint->length - span);
    // For a shallow curve the extra length is about 8 * sag² / (3 * span). Solved for sag, that
    // gives the factor 3/8: a span of 8 with 0.75 of slack hangs 1.5 at the middle.
    const float sag = std::sqrt(slack * std::max(span, 0.0f) * 0.375f);
    if (line->PositionCount() != kRopePoints) line->SetPositionCount(kRopePoints);
    line->useWorldSpace = true;
    PhysicsWorld* physics = GetWorld().GetSystem<PhysicsWorld>();
    for (int i = 0; i < kRopePoints; ++i) {
        const float t = static_cast<float>(i) / (kRopePoints - 1);
        glm::vec3 p = a + (b - a) * t;
        const float top = p.y;
        // The factor 4t(1 - t) is 0 at both ends and 1 halfway, so the rope stays attached at its
        // anchors.
        p.y -= sag * 4.0f * t * (1.0f - t);
        RaycastHit ground;
        // The ray starts half a metre above the straight line and ends half a metre below the
        // deepest sag, so ground near either limit is still found. A taut rope skips the query.
        if (sag > 0.0f && physics &&
            physics->RaycastStatic({p.x, top + 0.5f, p.z}, {0.0f, -1.0f, 0.0f}, sag + 1.0f, ground))
            p.y = std::max(p.y, ground.point.y + kRopeRadius);
        line->SetPosition(i, p);
    }
}

void RegisterTugOfWarTypes() {
    RegisterType<TugOfWar>("TugOfWar").Op("Stop", &TugOfWar::Stop);
}

}  // namespace furrow
