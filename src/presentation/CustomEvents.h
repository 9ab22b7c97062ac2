#pragma once

#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"
#include "platform/engine/World.h"

namespace furrow {

// Lets a designer hang scene-set calls on each moment of an object's life, on a delay after
// its first run, and on a tagged collider entering or leaving its trigger; optionally switches
// its own object off after a delay.
class CustomEvents : public Component {
public:
    FURROW_FIELDS(CustomEvents);
    // Deactivate the own object TimeToDisable s after the first run
    FURROW_FIELD(bool, DisableOrNot) = false;
    FURROW_FIELD(float, TimeToDisable) = 5.0f;  // seconds, scaled time
    // Seconds from the first run to EventAfterTime, scaled time
    FURROW_FIELD(float, DelayEventTime) = 5.0f;
    FURROW_FIELD(std::string, TriggerTagToDetect) = "Player";
    FURROW_FIELD(CallbackList, CreatedEvent);
    FURROW_FIELD(CallbackList, FirstRunEvent);
    FURROW_FIELD(CallbackList, ActivatedEvent);
    FURROW_FIELD(CallbackList, DeactivatedEvent);
    FURROW_FIELD(CallbackList, DestroyedEvent);
    FURROW_FIELD(CallbackList, TriggerEnteredEvent);
    FURROW_FIELD(CallbackList, EventAfterTime);
    FURROW_FIELD(CallbackList, TriggerExitedEvent);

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
