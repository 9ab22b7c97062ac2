/*
 * Gives the physics tests a ready world, short builders for objects, boxes and bodies, and a
 * component that writes down trigger events. Tests build a scene with Make, Box and Body, advance
 * it with Steps, and read results from the components or from the journal. Listeners made through
 * Listen share the rig's one journal, so it keeps their events in the order they were heard.
 */
#pragma once

// A headless world with a physics world and helpers to build small scenes in code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"
#include "support/Registration.h"

namespace furrow::test {

// Records the trigger events its object hears as "label enter Other" (the other collider's
// object name, or its tag when asked; "null" for a destroyed one).
class TriggerListener : public Component {
public:
    std::string label;
    // Not owned, and null means nothing is written; the counters and onEvent still work then.
    std::vector<std::string>* journal = nullptr;
    bool logTag = false;
    int enters = 0;
    int leaves = 0;
    std::function<void(TriggerListener&, bool enter, Collider* other)> onEvent;

    static void Register() {
        RegisterType<TriggerListener>("TriggerListener").Field("label", &TriggerListener::label);
    }

protected:
    void OnTriggerEnter(Collider* other) override { Note(true, other); }
    void OnTriggerLeave(Collider* other) override { Note(false, other); }

private:
    void Note(bool enter, Collider* other) {
        ++(enter ? enters : leaves);
        if (journal) {
            const std::string name =
                other ? (logTag ? other->GetObject().Tag() : other->GetObject().Name()) : "null";
            journal->push_back(label + (enter ? " enter " : " leave ") + name);
        }
        // Runs last, so the callback already sees the new count and journal entry.
        if (onEvent) onEvent(*this, enter, other);
    }
};

struct PhysicsRig {
    static constexpr float kDt = 0.02f;  // one fixed step per frame

    explicit PhysicsRig(std::shared_ptr<Assets> assets = std::make_shared<Assets>("."))
        : world(std::move(assets)) {
        Log::SetEchoToStderr(false);
        // The types are registered before the physics system is added and before any test can add
        // their components.
        RegisterOnce({&RegisterPhysicsTypes, &TriggerListener::Register});
        physics = world.AddSystem(std::make_unique<PhysicsWorld>());
    }

    // The position is in world space even with a parent: a child made at y = 4 under a parent at y
    // = 5 hangs 1 m below it.
    Object* Make(const std::string& name, const glm::vec3& pos, Object* parent = nullptr) {
        Object* o = world.CreateObject(name, parent);
        o->SetPosition(pos);
        return o;
    }
    BoxCollider* Box(Object* o, const glm::vec3& size, bool trigger) {
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetTrigger(trigger);
        return c;
    }
    RigidBody* Body(Object* o, bool kinematic) {
        auto* rb = o->AddComponent<RigidBody>();
        rb->SetKinematic(kinematic);
        return rb;
    }
    TriggerListener* Listen(Object* o, const std::string& label) {
        auto* l = o->AddComponent<TriggerListener>();
        l->label = label;
        l->journal = &journal;
        return l;
    }
    // A static solid ground whose top is at y = 0.
    Object* Ground(float side = 200.0f) {
        // The box is 1 m thick and centred at -0.5, so it spans y from -1 to 0.
        Object* g = Make("Ground", {0, -0.5f, 0});
        Box(g, {side, 1, side}, false);
        return g;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    std::string Journal() const {
        std::string out;
        for (const auto& l : journal) out += (out.empty() ? "" : ", ") + l;
        return out;
    }

    World world;
    PhysicsWorld* physics = nullptr;
    std::vector<std::string> journal;
};

}  // namespace furrow::test
