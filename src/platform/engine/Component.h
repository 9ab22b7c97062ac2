#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/Sequence.h"

namespace furrow {

class Object;
class World;
struct SequenceSlot;
struct InvokeSlot;
class Time;
class Collider;
struct TypeInfo;

// Which per-frame calls a component type wants; the scheduler walks only those lists.
enum TickFlags : std::uint8_t {
    TickNone = 0,
    TickFrame = 1 << 0,  // OnFrame
    TickFixed = 1 << 1,  // OnFixedStep
    TickLate = 1 << 2,   // OnLateFrame
};

using SequenceId = std::uint64_t;

// A behaviour attached to one scene object.
//
// Lifecycle, in order (each hook is called by the world, never by game code):
//   OnCreated    once, when the object is first active in the hierarchy
//   OnEnabled    each time the component becomes enabled while its object is active
//   OnFirstRun   once, before the component's first frame
//   OnFixedStep / OnFrame / OnLateFrame   per frame, only for the ticks the type asked for
//   OnDisabled   each time it stops being enabled-and-active (its sequences end with it)
//   OnDestroyed  once, when destroyed, if OnCreated ran
// Trigger and drag hooks are called by the physics and interface layers.
class Component : public EngineObject {
public:
    ~Component() override;

    Object& GetObject() const { return *object_; }
    World& GetWorld() const;
    Time& GetTime() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy of a running scene.
    bool IsActiveAndEnabled() const { return running_; }
    bool IsDestroyed() const { return destroyed_; }

    // The reflected type of this component (registered in the type registry), or null.
    const TypeInfo* Type() const;

    // ---- timed sequences: start runs the sequence at once up to its first wait.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);  // one of this component's; others' ids do nothing
    void StopAllSequences();

    // ---- repeating timed calls of a registered operation by name (scaled time).
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float rate);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

protected:
    explicit Component(std::uint8_t ticks = TickNone) : ticks_(ticks) {}

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstRun() {}
    virtual void OnFixedStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    // Physics: another collider started or stopped overlapping a collider of this object (or of
    // a child collider of this object's rigid body). The other may be destroyed on a leave.
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerLeave(Collider* other) { (void)other; }
    // The application is about to quit; called on every live component.
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class Object;
    friend struct ComponentEvents;

    Object* object_ = nullptr;
    std::uint8_t ticks_;
    bool enabled_ = true;
    bool created_ = false;  // OnCreated ran
    bool running_ = false;  // between OnEnabled and OnDisabled
    bool firstRunDone_ = false;
    bool firstRunQueued_ = false;
    bool destroyRequested_ = false;   // Destroy asked for; it dies at the end of the frame
    bool destroyed_ = false;          // destroyed (no longer found or called)
    int tickSlot_[3] = {-1, -1, -1};  // position in the world's tick lists
    // The world's timed sequences and timed calls this component owns, linked through their
    // entries: stopping them never looks at anyone else's.
    SequenceSlot* sequences_ = nullptr;
    InvokeSlot* invokes_ = nullptr;
};

// Lets the physics layer deliver trigger hooks without making them public.
struct ComponentEvents {
    static void TriggerEnter(Component& c, Collider* other) { c.OnTriggerEnter(other); }
    static void TriggerLeave(Component& c, Collider* other) { c.OnTriggerLeave(other); }
};

}  // namespace furrow
