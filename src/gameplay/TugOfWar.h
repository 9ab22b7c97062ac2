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
// engine and, after a moment, pulls away with its throttle rising to `pull`, steering to keep
// its heading. The rope is drawn between its ends, sagging while slack. The lines on the
// ground decide the match through the event relay, which calls Stop.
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
