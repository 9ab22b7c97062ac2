#pragma once

// Internal to platform/physics: the state behind PhysicsWorld, Collider and RigidBody.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Shapes.h"
#include "platform/physics/StaticGrid.h"

namespace furrow {
class Collider;
class RigidBody;
class Object;
}  // namespace furrow

namespace furrow::physics {

// What a RigidBody owns on the Bullet side: its body and the compound of its solid colliders.
struct BodyState {
    BodyState();
    ~BodyState();
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool movePosition = false, moveRotation = false;  // targets for the next step
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Simulation {
public:
    Simulation();
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    static Simulation& Of(PhysicsWorld& world) { return *world.sim_; }
    static BodyState& StateOf(RigidBody& body);

    // ---- membership (called by the components)
    std::uint32_t AddCollider(Collider& c);
    void RemoveCollider(std::uint32_t slot);
    void ColliderChanged(std::uint32_t slot);
    RigidBody* BodyOfCollider(std::uint32_t slot) const;
    std::uint32_t AddBody(RigidBody& rb);
    void RemoveBody(std::uint32_t slot);
    void BodyChanged(std::uint32_t slot);
    // Masses, flags, damping and locks of a body from its fields (in the world or not).
    void ApplySettings(RigidBody& rb);
    // Axis locks only; the locked parts of the velocities drop to zero.
    static void ApplyLocks(RigidBody& rb);

    // ---- stepping and queries
    void Step(float dt);
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit& hit, bool hitTriggers, bool staticOnly = false);
    PhysicsWorld::Counts GetCounts() const;
    std::size_t MemoryBytes() const;
    // Bytes Bullet holds, in every world of the process (its allocator counts them).
    static std::size_t BulletBytes();
    btDiscreteDynamicsWorld& Bullet() { return *world_; }
    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;
    enum class State : std::uint8_t { Free, Pending, Static, Moving };

    struct ColliderEntry {
        Collider* collider = nullptr;  // unregistered before it is destroyed
        std::uint32_t generation = 1;
        State state = State::Free;
        bool trigger = false;
        bool queued = false;  // in pending_
        bool placed = false;  // shape and bounds are usable (finite)
        std::uint32_t body = kNone;
        std::uint32_t watch = kNone;  // index in watch_ (static)
        std::uint32_t stamp = 0;      // last query that saw it
        std::uint32_t pairs = 0;      // overlaps it is part of
        ShapeDims dims;
        WorldShape shape;
        Aabb bounds;
        glm::vec3 localPos{0.0f};  // moving: pose in the body's frame
        glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
        std::unique_ptr<btCollisionShape> solidShape;    // solid colliders only
        std::unique_ptr<btCollisionObject> solidObject;  // static solid colliders only
    };
    // Static colliders' object matrices, packed for the per-step "did it move" pass.
    struct Watch {
        const Object* object;
        const glm::mat4* live;  // the object's own cached matrix (stable while it lives)
        glm::mat4 matrix;
        std::uint32_t slot;
    };
    struct BodyEntry {
        RigidBody* body = nullptr;
        std::uint32_t generation = 1;
        std::vector<std::uint32_t> colliders;
        bool shapeDirty = false;
        glm::vec3 lastPos{0.0f};  // the object's pose as last written or read
        glm::quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Event {
        bool enter = false;
        std::uint32_t slot[2] = {0, 0};
        std::uint32_t generation[2] = {0, 0};
        Ref<Collider> collider[2];
        Ref<Object> own[2];   // the collider's object
        Ref<Object> body[2];  // its body's object, when that is another object
    };

    void Sync();
    void Queue(std::uint32_t slot);
    void Resolve(std::uint32_t slot);
    void Detach(std::uint32_t slot);
    void DropPairs(std::uint32_t slot);
    std::uint32_t NearestBody(const Object& o) const;
    void PrepareBodies();
    bool PlaceBody(BodyEntry& b, glm::vec3& framePos, glm::quat& rot);
    void FollowColliders(BodyEntry& b, const glm::vec3& framePos, const glm::quat& rot,
                         std::vector<std::uint32_t>& refit);
    void SettleBody(BodyEntry& b);
    void WriteBack();
    void FindOverlaps();
    void Dispatch();
    Event MakeEvent(std::uint64_t key, bool enter);
    void Deliver(const Ref<Object>& target, bool enter, const Ref<Collider>& other);
    // Places a moving collider by its body's frame; false when it has no finite place.
    bool PlaceMoving(std::uint32_t slot, const btTransform& frame);
    std::uint32_t NextStamp();
    void AddToWorld(RigidBody& rb);
    bool Registered(std::uint32_t slot, std::uint32_t generation) const {
        return slot < entries_.size() && entries_[slot].state != State::Free &&
               entries_[slot].generation == generation;
    }
    static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};

    std::vector<ColliderEntry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    std::vector<BodyEntry> bodies_;
    std::vector<std::uint32_t> freeBodies_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> rescan_;  // bodies enabled since the last sync
    std::vector<Watch> watch_;
    std::unordered_multimap<const Object*, std::uint32_t> staticByObject_;  // static slots
    StaticGrid grid_;
    std::uint32_t stamp_ = 0;

    std::vector<std::uint64_t> overlaps_;  // sorted pair keys after the last step
    std::vector<std::uint64_t> found_;     // scratch of the current step
    std::vector<std::uint32_t> movers_;    // scratch: placed colliders of bodies
    std::vector<Event> events_;
    std::vector<Event> dispatching_;              // the events being delivered
    std::vector<std::uint64_t> leaves_, enters_;  // scratch of FindOverlaps
};

}  // namespace furrow::physics
