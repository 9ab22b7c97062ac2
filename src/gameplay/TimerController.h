#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class GameManager;
class Text;

// The countdown clock of timed levels: counts down while the controller's timeRunning is set,
// shows minutes and seconds, and the bare seconds in red for the last ten.
class TimerController : public Component {
public:
    FURROW_FIELDS(TimerController);
    TimerController() : Component(TickFrame) {}

    FURROW_FIELD(Ref<Object>, clockObj);  // clock icon
    FURROW_FIELD(Ref<Text>, timerText);
    FURROW_FIELD(bool, useSeconds) = true;  // false: time is given in minutes
    FURROW_FIELD(float, time) = 0.0f;       // seconds left once the level has started
    FURROW_FIELD(float, minutes) = 0.0f;    // whole minutes last displayed
    FURROW_FIELD(float, seconds) = 0.0f;    // whole seconds (0..59) last displayed
    FURROW_FIELD(Ref<GameManager>, gameManager);

    // Starts or stops the clock from a scene event, showing or hiding its icon and text.
    void TimeRunningState(bool _state);

protected:
    void OnFirstRun() override;
    void OnFrame() override;

private:
    void Timer();
    void DisplayTime(float t);
};

void RegisterTimerControllerTypes();

}  // namespace furrow
