#pragma once

#include <string>

#include "platform/engine/Messages.h"
#include "platform/engine/World.h"

namespace furrow {

// Lets a designer hang scene-set calls on each moment of an object's life, on a delay after
// its first run, and on a tagged collider entering or leaving its trigger; optionally switches
// its own object off after a delay.
class CustomEvents : public Component {
public:
    bool DisableOrNot = false;    // deactivate the own object TimeToDisable s after the first run
    float TimeToDisable = 5.0f;   // seconds, scaled time
    float DelayEventTime = 5.0f;  // seconds from the first run to EventAfterTime, scaled time
    std::string TriggerTagToDetect = "Player";
    CallbackList CreatedEvent;
    CallbackList FirstRunEvent;
    CallbackList ActivatedEvent;
    CallbackList DeactivatedEvent;
    CallbackList DestroyedEvent;
    CallbackList TriggerEnteredEvent;
    CallbackList EventAfterTime;
    CallbackList TriggerExitedEvent;

    // Raise the creation and activation lists again, from code or a scene binding.
    void RaiseCreatedEvent() { CreatedEvent.Invoke(); }
    void RaiseActivatedEvent() { ActivatedEvent.Invoke(); }

protected:
    void OnCreated() override { RaiseCreatedEvent(); }
    void OnEnabled() override { RaiseActivatedEvent(); }
    void OnFirstRun() override;
    void OnDisabled() override { DeactivatedEvent.Invoke(); }
    void OnDestroyed() override { DestroyedEvent.Invoke(); }
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerLeave(Collider* other) override;

private:
    Sequence PerformActionAfterTime();
    Sequence DisableThisObject();
    bool Tagged(Collider* other) const;
};

}  // namespace furrow
