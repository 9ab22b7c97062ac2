#include "presentation/CustomEvents.h"

#include "platform/engine/Reflection.h"
#include "platform/physics/Collider.h"

namespace furrow {

void CustomEvents::OnFirstRun() {
    FirstRunEvent.Invoke();
    // Started in this order, so when both fall due in one frame the delayed event comes first.
    StartSequence(PerformActionAfterTime());
    // The flag is read once, after the first-run list was invoked; setting it later starts no
    // countdown.
    if (DisableOrNot) StartSequence(DisableThisObject());
}

Sequence CustomEvents::PerformActionAfterTime() {
    // The delay is read when the sequence gets here, so changing the field afterwards does not
    // move a wait already begun.
    co_await Wait(DelayEventTime);
    EventAfterTime.Invoke();
}

Sequence CustomEvents::DisableThisObject() {
    co_await Wait(TimeToDisable);
    GetObject().SetActive(false);
}

bool CustomEvents::Tagged(Collider* other) const {
    // A leave may name a collider destroyed meanwhile: its tag is unknown, so it is ignored.
    return other && other->GetObject().CompareTag(TriggerTagToDetect);
}

// The list is invoked without the collider, so its callbacks are not told which object entered.
void CustomEvents::OnTriggerEnter(Collider* other) {
    if (Tagged(other)) TriggerEnteredEvent.Invoke();
}

void CustomEvents::OnTriggerLeave(Collider* other) {
    if (Tagged(other)) TriggerExitedEvent.Invoke();
}

void RegisterCustomEventsType() {
    RegisterType<CustomEvents>("CustomEvents")
        .Op("RaiseCreatedEvent", &CustomEvents::RaiseCreatedEvent)
        .Op("RaiseActivatedEvent", &CustomEvents::RaiseActivatedEvent);
}

}  // namespace furrow
