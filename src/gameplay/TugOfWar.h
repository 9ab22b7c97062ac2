#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace furrow {

class LineRenderer;
class RopeJoint;
class VehicleController;

// A tug-of-war level's match. When the level starts it ties the rope (on the opponent) to the
// hitch of the player's vehicle; once the player's engine runs, the opponent starts its own
// engine and, after a moment, pulls away with its throttle rising to `pull` (heaving now and
// then), steering to keep its heading. The rope is drawn between its ends, sagging while slack. The
// lines on the ground decide the match through the event relay, which calls Stop.
class TugOfWar : public Component {
public:
    TugOfWar();

    Ref<VehicleController> opponent;  // the level's opponent (not a player vehicle)
    Ref<RopeJoint> rope;              // on the opponent; its other end is tied at the start
    Ref<LineRenderer> ropeLine;       // optional: the rope as it is seen
    std::string hitchName = "Hitch";  // child of the player's vehicle the rope is tied to
    float pull = 0.8f;                // the opponent's throttle at full effort, 0..1
    float startDelay = 1.0f;          // seconds from the player's engine start to the first pull
    float rampTime = 4.0f;            // seconds from the first pull to full effort
    float steerGain = 0.05f;          // opponent's steer per degree off its heading
    // The rival heaves now and then: its throttle swings by this share of `pull` either way
    // over surgePeriod seconds, so the rope goes back and forth.
    float surge = 0.1f;
    float surgePeriod = 5.0f;  // seconds
    // Share of their speed per second both tractors lose while the match is on: the tyres
    // dig in, so the stronger side wins by steady pulling rather than a sudden run.
    float groundDrag = 0.6f;
    // The match seen from aside, both tractors in view: the vehicle camera follows a point
    // this far behind the player's tractor, from this far, this high and this far round.
    // A distance of 0 leaves the camera as the level set-up made it.
    float cameraPivotBehind = 12.0f;  // metres
    float cameraDistance = 22.0f;     // metres
    float cameraHeight = 9.0f;        // metres
    float cameraAngle = 55.0f;        // degrees round from straight behind

    // The match is decided: the opponent lets go of the throttle and holds its handbrake.
    void Stop();
    // The opponent's throttle now, 0..1 (tests, the interface).
    float Effort() const { return effort_; }

protected:
    void OnFirstRun() override;
    void OnFixedStep() override;
    void OnFrame() override;

private:
    void DrawRope();

    float heading_ = 0.0f;   // degrees, the opponent's at the start
    float pulling_ = -1.0f;  // seconds since the player's engine ran; < 0 before
    float effort_ = 0.0f;
    bool stopped_ = false;
};

void RegisterTugOfWarTypes();

}  // namespace furrow
