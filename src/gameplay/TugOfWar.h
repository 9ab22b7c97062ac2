#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace furrow {

class LineRenderer;
class RectTransform;
class RopeJoint;
class Slider;
class Text;
class VehicleController;

// A tug-of-war level's match. When the level starts it ties the rope (on the opponent) to the
// hitch of the player's vehicle and puts both tractors in their low range. Once the player's
// engine runs a countdown starts; at its end the opponent pulls away with its throttle rising
// to `pull` (heaving now and then), steering to keep its heading. All of it counts fixed steps,
// so a match goes the same at any frame rate. The lines on the ground decide the match through
// the event relay, which calls Stop.
//
// What the player reads: the rope drawn between its ends (a slack one hangs, lying on the
// ground where it reaches it), a meter of who is winning, the countdown and a wheelspin warning
// in one status line, and a marker over the player's tractor.
class TugOfWar : public Component {
public:
    FURROW_FIELDS(TugOfWar);
    TugOfWar();

    FURROW_FIELD(Ref<VehicleController>, opponent);  // the level's opponent (not a player vehicle)
    FURROW_FIELD(Ref<RopeJoint>, rope);  // on the opponent; its other end is tied at the start
    FURROW_FIELD(Ref<LineRenderer>, ropeLine);  // optional: the rope as it is seen
    // Child of the player's vehicle the rope is tied to
    FURROW_FIELD(std::string, hitchName) = "Hitch";
    FURROW_FIELD(float, pull) = 0.8f;  // the opponent's throttle at full effort, 0..1
    // Seconds from the player's engine start to the first pull
    FURROW_FIELD(float, startDelay) = 3.0f;
    FURROW_FIELD(float, rampTime) = 4.0f;    // seconds from the first pull to full effort
    FURROW_FIELD(float, steerGain) = 0.05f;  // opponent's steer per degree off its heading
    // The rival heaves now and then: its throttle swings by this share of `pull` either way
    // over surgePeriod seconds, so the rope goes back and forth.
    FURROW_FIELD(float, surge) = 0.1f;
    FURROW_FIELD(float, surgePeriod) = 5.0f;  // seconds
    // Share of their speed per second both tractors lose while the match is on: the tyres
    // dig in, so the stronger side wins by steady pulling rather than a sudden run.
    FURROW_FIELD(float, groundDrag) = 0.6f;
    // Both tractors pull in their low range: their gearing this many times lower. 1 leaves
    // them as they are.
    FURROW_FIELD(float, lowRange) = 1.0f;
    // The match seen from the player's end: the vehicle camera follows a point this far behind
    // the player's tractor (towards the rival), from this far, this high and this far round
    // from straight behind (180: from ahead of the player, looking back at the rope). A
    // distance of 0 leaves the camera as the level set-up made it.
    FURROW_FIELD(float, cameraPivotBehind) = 5.0f;  // metres
    FURROW_FIELD(float, cameraDistance) = 16.0f;    // metres
    FURROW_FIELD(float, cameraHeight) = 7.0f;       // metres
    FURROW_FIELD(float, cameraAngle) = 150.0f;      // degrees

    // ---- what the player reads (each optional)
    FURROW_FIELD(Ref<Object>, yourLine);   // dragging the rival's back over it wins
    FURROW_FIELD(Ref<Object>, theirLine);  // being dragged over it with the own back loses
    // 0 lost .. 0.5 even .. 1 won, from the lines and the rope's ends
    FURROW_FIELD(Ref<Slider>, meter);
    FURROW_FIELD(Ref<Text>, status);         // the countdown, then the go, then wheelspin warnings
    FURROW_FIELD(Ref<Object>, statusPanel);  // shown while the status has a line
    FURROW_FIELD(Ref<RectTransform>, you);   // kept over the player's tractor on the screen
    FURROW_FIELD(float, youHeight) = 4.5f;   // metres above the tractor the marker points from
    FURROW_FIELD(std::string, goText) = "PULL!";
    FURROW_FIELD(std::string, spinText) = "Wheelspin! Ease off";

    // The match is decided: the opponent lets go of the throttle and holds its handbrake.
    void Stop();
    // The opponent's throttle now, 0..1 (tests, the interface).
    float Effort() const { return effort_; }
    // Who is winning: 0 the player has lost, 0.5 even, 1 the player has won.
    float Standing() const;
    // Seconds since the player's engine ran; below 0 before.
    float MatchTime() const { return pulling_; }

protected:
    void OnFirstRun() override;
    void OnFixedStep() override;
    void OnLateFrame() override;

private:
    void DrawRope();
    void ShowStanding();

    Ref<VehicleController> player_;
    float heading_ = 0.0f;   // degrees, the opponent's at the start
    float pulling_ = -1.0f;  // seconds since the player's engine ran; < 0 before
    float effort_ = 0.0f;
    bool stopped_ = false;
    bool tied_ = false;
};

void RegisterTugOfWarTypes();

}  // namespace furrow
