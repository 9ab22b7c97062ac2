/*
 * Passes a component's timer, sequence and enable requests to the world of its object, which does
 * the work. Most calls reach that world through object_, which starts out null, so they cannot be
 * used in a component's constructor.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow {

// Every way a component dies stops its sequences and timed calls first; a list still set here
// would leave the world holding entries that name freed memory.
Component::~Component() {
    // With either list set, the object must still be alive here, as the world is reached through
    // it.
    if ((sequences_ || invokes_) && object_) object_->GetWorld().ForgetTimers(*this);
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}
Time& Component::GetTime() const {
    return object_->GetWorld().GetTime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag changes before the world is told; on an object that is not live, only the flag
    // changes.
    enabled_ = enabled;
    if (object_ && object_->live_) GetWorld().ComponentEnabledChanged(*this);
}

const TypeInfo* Component::Type() const {
    // typeid on a polymorphic object gives its most derived class, so this finds the concrete
    // component's registration.
    return TypeRegistry::Global().Find(std::type_index(typeid(*this)));
}

SequenceId Component::StartSequence(Sequence sequence) {
    return GetWorld().StartSequence(*this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) {
    GetWorld().StopSequence(*this, id);
}
void Component::StopAllSequences() {
    GetWorld().StopSequences(*this);
}

void Component::Invoke(std::string_view operation, float delay) {
    // The negative rate marks a single call; InvokeRepeating passes a real one.
    GetWorld().Invoke(*this, operation, delay, -1.0f);
}
void Component::InvokeRepeating(std::string_view operation, float delay, float rate) {
    GetWorld().Invoke(*this, operation, delay, rate);
}
void Component::CancelInvoke(std::string_view operation) {
    GetWorld().CancelInvoke(*this, operation);
}
void Component::CancelInvoke() {
    GetWorld().CancelInvoke(*this, {});
}
bool Component::IsInvoking(std::string_view operation) const {
    return GetWorld().IsInvoking(*this, operation);
}

}  // namespace furrow
