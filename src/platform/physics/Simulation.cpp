/*
 * Keeps components and a Bullet world in agreement, and does its own trigger tests beside Bullet's
 * solid collisions. Bodies and colliders live in reusable slots; a collider waits as pending until
 * a sync makes it static or hangs it on the nearest body above it. A step syncs the objects into
 * Bullet, advances it, writes dynamic poses back to the objects, compares the trigger overlaps
 * with those of the step before and then delivers the differences as events. Ray casts sync first
 * too, so they see moves made since the last step. Static colliders sit in a grid and are placed
 * anew when their object's transform changes, while those on bodies are checked at each sync.
 */
#include "platform/physics/Simulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Snapshot.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace furrow {

btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world) {
    return physics::Simulation::Of(world).Bullet();
}

// Dereferences the body's state, so the component must already own one; it need not be in a
// physics world.
btRigidBody& BulletBody(RigidBody& body) {
    return *physics::Simulation::StateOf(body).body;
}

}  // namespace furrow

namespace furrow::physics {
namespace {

// What a Bullet object's user index 2 says its user index is.
constexpr int kStaticCollider = 1;  // user index: collider slot
constexpr int kBody = 2;            // user index: body slot; child shapes carry collider slots
// Caps a ray's length, so that an infinite maximum distance still gives Bullet a finite end point.
constexpr float kMaxRayLength = 1.0e5f;
// Bullet takes mass 0 to mean immovable, so a dynamic body needs a floor above it.
constexpr float kMinMass = 1e-3f;
// Below these a collider's pose in its body counts as unchanged (float noise of the hierarchy).
constexpr float kPoseEpsilon = 1e-5f;
constexpr float kRotationDotEpsilon = 1e-9f;

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion Bt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 Glm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
// The order differs between the two libraries: glm's constructor takes w first, Bullet's takes it
// last.
glm::quat Glm(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
            static_cast<float>(q.z())};
}
btTransform Frame(const glm::vec3& pos, const glm::quat& rot) {
    return btTransform(Bt(rot), Bt(pos));
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool Finite(const ShapeDims& d) {
    return Finite(d.halfExtents) && std::isfinite(d.radius) && std::isfinite(d.halfSegment);
}
// Compares exactly: a difference in any field means the Bullet shape has to be built again.
bool SameDims(const ShapeDims& a, const ShapeDims& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfSegment == b.halfSegment && a.axis == b.axis;
}
// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product.
bool SamePose(const glm::vec3& p0, const glm::quat& r0, const glm::vec3& p1, const glm::quat& r1) {
    const glm::vec3 d = glm::abs(p0 - p1);
    return d.x <= kPoseEpsilon && d.y <= kPoseEpsilon && d.z <= kPoseEpsilon &&
           std::abs(glm::dot(r0, r1)) >= 1.0f - kRotationDotEpsilon;
}

std::unique_ptr<btCollisionShape> MakeSolidShape(const ShapeDims& d) {
    switch (d.kind) {
        case ShapeKind::Box:
            return std::make_unique<btBoxShape>(Bt(d.halfExtents));
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case ShapeKind::Capsule: {
            // A capsule without a core segment is just a sphere.
            if (d.halfSegment <= 0.0f) return std::make_unique<btSphereShape>(d.radius);
            // Bullet's capsule height is the distance between the centres of its two caps. Radius
            // 0.5 and half segment 1 give height 2, for a capsule 3 m long from end to end.
            const btScalar h = 2.0f * d.halfSegment;
            if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, h);
            if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, h);
            return std::make_unique<btCapsuleShape>(d.radius, h);
        }
    }
    return nullptr;
}

std::string Describe(const Collider& c) {
    const TypeInfo* type = c.Type();
    return (type ? type->name : std::string("Collider")) + " on \"" + c.GetObject().Path() + "\"";
}

// Searched by pointer each time, because Bullet fills the gap of a removed child with the last
// one, so a remembered index would go stale.
int ChildIndexOf(const btCompoundShape& compound, const btCollisionShape* shape) {
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == shape) return i;
    return -1;
}

// The closest hit, and which child of a compound it was; optionally static colliders only.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;
    bool staticOnly = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (staticOnly &&
            static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex2() !=
                kStaticCollider)
            return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes the child's index as the triangle index; a lone shape
        // carries no such info and gives -1. Bullet reports a hit only when it is nearer than the
        // best so far, so the last child kept belongs to the closest hit.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Bullet's allocations, counted: each block carries its size in front of it.
std::atomic<std::size_t> g_bulletBytes{0};
constexpr std::size_t kHeader = 16;  // keeps malloc's alignment

// Returns the address just past the header, where CountedFree finds the size again. A request for
// 100 bytes allocates 116 and counts 100.
void* CountedAlloc(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    // Relaxed order is enough, since the counter is a plain total and no other data is published
    // through it.
    g_bulletBytes.fetch_add(size, std::memory_order_relaxed);
    return block + kHeader;
}

void CountedFree(void* memory) {
    // Null has no header in front of it to read.
    if (!memory) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    g_bulletBytes.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

// Before main, so that no block is freed by another allocator than the one that made it.
[[maybe_unused]] const bool g_countingBullet = [] {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    return true;
}();

// Bullet's own pools hold 4096 contacts and 4096 pair algorithms up front (4 MB); the game has
// a few dozen of each, and Bullet allocates past a pool when it runs out.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

}  // namespace

// ---------------------------------------------------------------- setup

BodyState::BodyState() : compound(std::make_unique<btCompoundShape>(false)) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get(),
                                                  btVector3(1, 1, 1) / 6.0f);
    body = std::make_unique<btRigidBody>(info);
}

BodyState::~BodyState() = default;

// Bullet's world keeps plain pointers to the parts made before it, so they must outlast it.
Simulation::Simulation()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
    world_->setGravity(Bt(gravity_));
    // Static objects never move on their own; the few that are moved get their bounds refreshed
    // one by one.
    world_->setForceUpdateAllAabbs(false);
}

Simulation::~Simulation() {
    // Components may outlive the world (a system torn down first): cut them loose cleanly.
    for (BodyEntry& b : bodies_) {
        if (!b.body) continue;
        BodyState& st = *b.body->state_;
        world_->removeRigidBody(st.body.get());
        // The collider entries own the child shapes and go with the simulation, while the compound
        // belongs to the RigidBody and lives on, so it must not keep pointers to them.
        for (std::uint32_t slot : b.colliders)
            if (entries_[slot].solidShape)
                st.compound->removeChildShape(entries_[slot].solidShape.get());
        b.body->sim_ = nullptr;
    }
    for (ColliderEntry& e : entries_) {
        if (e.solidObject) world_->removeCollisionObject(e.solidObject.get());
        if (e.collider) e.collider->sim_ = nullptr;
    }
}

BodyState& Simulation::StateOf(RigidBody& body) {
    return *body.state_;
}

void Simulation::SetGravity(const glm::vec3& g) {
    if (!Finite(g)) {
        Log::Warning("Physics: gravity must be finite; it stays as it was");
        return;
    }
    gravity_ = g;
    world_->setGravity(Bt(g));
    // Bullet's own setGravity passes the new value on to awake bodies only; this loop also reaches
    // the sleeping ones and keeps bodies without gravity at zero.
    for (BodyEntry& b : bodies_)
        if (b.body) ApplySettings(*b.body);
}

// ---------------------------------------------------------------- colliders

std::uint32_t Simulation::AddCollider(Collider& c) {
    // Takes the slot freed last, or adds one at the end. The generation stays as RemoveCollider
    // left it, so an event recorded for a former owner does not match the new one.
    std::uint32_t slot;
    if (!freeEntries_.empty()) {
        slot = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    ColliderEntry& e = entries_[slot];
    e.collider = &c;
    e.state = State::Pending;
    e.body = kNone;
    e.pairs = 0;
    e.placed = false;
    // The collider gets no shape yet; the next Sync decides whether it is static or part of a
    // body.
    Queue(slot);
    return slot;
}

// Detach comes first, as it still needs the collider pointer. The pairs are dropped without leave
// events. If the slot is still queued, Sync skips it because it is no longer pending, or, when it
// has been reused by then, resolves the new owner through the same queue entry.
void Simulation::RemoveCollider(std::uint32_t slot) {
    if (slot >= entries_.size() || entries_[slot].state == State::Free) return;
    Detach(slot);
    DropPairs(slot);
    ColliderEntry& e = entries_[slot];
    e.collider = nullptr;
    e.state = State::Free;
    // Steps over 0 when the counter wraps.
    if (++e.generation == 0) e.generation = 1;
    freeEntries_.push_back(slot);
}

// The overlap pairs stay as they are. The next FindOverlaps compares against them, so a collider
// that still touches the same trigger after the change fires neither a leave nor an enter.
void Simulation::ColliderChanged(std::uint32_t slot) {
    if (slot >= entries_.size() || entries_[slot].state == State::Free) return;
    Detach(slot);
    Queue(slot);
}

RigidBody* Simulation::BodyOfCollider(std::uint32_t slot) const {
    if (slot >= entries_.size()) return nullptr;
    const ColliderEntry& e = entries_[slot];
    if (e.state == State::Moving) return bodies_[e.body].body;
    // Not placed yet, so this looks up the body it would join now; callers get an answer before
    // the next Sync.
    if (e.state == State::Pending && e.collider) {
        const std::uint32_t b = NearestBody(e.collider->GetObject());
        return b == kNone ? nullptr : bodies_[b].body;
    }
    return nullptr;
}

// The flag keeps a slot from standing in the list twice, however often its collider changes
// between two syncs.
void Simulation::Queue(std::uint32_t slot) {
    ColliderEntry& e = entries_[slot];
    if (e.queued) return;
    e.queued = true;
    pending_.push_back(slot);
}

// Climbs from the object itself to the root and takes the first body that is in this simulation. A
// disabled body has no sim_, so the search goes on past it to the next ancestor.
std::uint32_t Simulation::NearestBody(const Object& o) const {
    for (const Object* p = &o; p; p = p->Parent())
        for (const auto& c : p->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->sim_ == this)
                return rb->slot_;
    return kNone;
}

// Places a collider that holds no shape and no body: callers run Detach first or find it pending.
// It ends up static or moving even when its pose is unusable; then it just stays unplaced, so that
// a later change can bring it in.
void Simulation::Resolve(std::uint32_t slot) {
    ColliderEntry& e = entries_[slot];
    Collider& c = *e.collider;
    Object& o = c.GetObject();
    std::string problem;
    e.dims = c.Dims(o.LossyScale(), problem);
    e.trigger = c.isTrigger_;
    if (!problem.empty()) Log::Warning(Describe(c) + ": " + problem);
    const glm::vec3 center = o.TransformPoint(c.center_);
    const glm::quat rot = o.Rotation();
    const bool finite = Finite(center) && Finite(rot) && Finite(e.dims);
    if (!finite)
        Log::Warning(Describe(c) +
                     ": its position, rotation or scale is not a finite number; it "
                     "takes no part until that changes");

    const std::uint32_t body = NearestBody(o);
    if (body == kNone) {
        e.state = State::Static;
        // The watch is set up before the checks below, so a collider with a bad pose or one too
        // far out is still resolved again once its object moves.
        watch_.push_back(Watch{&o, &o.LocalToWorld(), o.LocalToWorld(), slot});
        e.watch = static_cast<std::uint32_t>(watch_.size() - 1);
        o.SetTransformWatch(true);
        staticByObject_.emplace(&o, slot);
        if (!finite) return;
        e.shape = Place(e.dims, center, rot);
        e.bounds = BoundsOf(e.shape);
        if (!grid_.Insert(slot, e.bounds)) {
            Log::Warning(Describe(c) + ": it lies beyond 1000 km of the origin; it is left out");
            return;
        }
        e.placed = true;
        if (!e.trigger) {
            e.solidShape = MakeSolidShape(e.dims);
            // The slot is stored on both the shape and the object; Raycast reads it back to turn a
            // Bullet hit into a collider.
            e.solidShape->setUserIndex(static_cast<int>(slot));
            e.solidObject = std::make_unique<btCollisionObject>();
            e.solidObject->setCollisionShape(e.solidShape.get());
            e.solidObject->setWorldTransform(Frame(center, rot));
            e.solidObject->setUserIndex(static_cast<int>(slot));
            e.solidObject->setUserIndex2(kStaticCollider);
            world_->addCollisionObject(
                e.solidObject.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Asleep, Bullet leaves its bounds alone each step (they were measured on the way
            // in, and a move takes it out and back in); bodies still collide with it, since an
            // awake body keeps the pair alive, and rays still find it in the broadphase.
            e.solidObject->forceActivationState(ISLAND_SLEEPING);
        }
        return;
    }

    // From here on the collider belongs to a body: its pose is kept relative to that body, and a
    // solid one becomes a child of the body's compound.
    BodyEntry& b = bodies_[body];
    RigidBody& rb = *b.body;
    e.state = State::Moving;
    e.body = body;
    b.colliders.push_back(slot);
    // It stays in the body's list unplaced; FollowColliders notices when its numbers become finite
    // and has it resolved again.
    if (!finite) return;
    const Object& bo = rb.GetObject();
    const glm::quat bodyRot = bo.Rotation();
    const glm::quat inv = glm::inverse(bodyRot);
    // Bullet's body frame sits at the centre of mass, not at the object's origin. Unrotated, with
    // the object at (0, 1, 0) and the centre at (0, 0.5, 0), the frame is at (0, 1.5, 0), and a
    // collider at (2, 1, 0) gets the local position (2, -0.5, 0).
    const glm::vec3 framePos = bo.Position() + bodyRot * rb.centerOfMass_;
    e.localPos = inv * (center - framePos);
    e.localRot = glm::normalize(inv * rot);
    e.shape = Place(e.dims, center, rot);
    e.bounds = BoundsOf(e.shape);
    e.placed = true;
    if (!e.trigger) {
        e.solidShape = MakeSolidShape(e.dims);
        e.solidShape->setUserIndex(static_cast<int>(slot));
        rb.state_->compound->addChildShape(Frame(e.localPos, e.localRot), e.solidShape.get());
        // Leaves bounds and inertia to SettleBody, which does them once however many shapes
        // changed.
        b.shapeDirty = true;
    }
}

// Undoes Resolve and leaves the entry pending, but does not queue it: the caller must call Queue
// or Resolve next, unless the slot is being freed. Overlap pairs are not touched.
void Simulation::Detach(std::uint32_t slot) {
    ColliderEntry& e = entries_[slot];
    if (e.state == State::Static) {
        grid_.Remove(slot);
        // Out of Bullet's world first, since the world holds a plain pointer to the object that is
        // destroyed next.
        if (e.solidObject) world_->removeCollisionObject(e.solidObject.get());
        e.solidObject.reset();
        e.solidShape.reset();
        if (e.watch != kNone) {
            const std::uint32_t last = static_cast<std::uint32_t>(watch_.size() - 1);
            // The last watch fills the gap, and its entry must learn the new index. Taking A out
            // of [A, B, C] leaves [C, B] with C's entry pointing at 0.
            if (e.watch != last) {
                watch_[e.watch] = watch_[last];
                entries_[watch_[e.watch].slot].watch = e.watch;
            }
            watch_.pop_back();
            e.watch = kNone;
            Object& o = e.collider->GetObject();
            auto [first, end] = staticByObject_.equal_range(&o);
            for (auto it = first; it != end; ++it)
                if (it->second == slot) {
                    staticByObject_.erase(it);
                    break;
                }
            // Several static colliders can share an object, so its watch is switched off only when
            // the last of them goes.
            if (staticByObject_.find(&o) == staticByObject_.end()) o.SetTransformWatch(false);
        }
    } else if (e.state == State::Moving) {
        BodyEntry& b = bodies_[e.body];
        std::erase(b.colliders, slot);
        if (e.solidShape) {
            // The compound holds a plain pointer too, so the child is removed before its shape is
            // freed.
            b.body->state_->compound->removeChildShape(e.solidShape.get());
            b.shapeDirty = true;
            e.solidShape.reset();
        }
    }
    if (e.state != State::Free) e.state = State::Pending;
    e.body = kNone;
    e.placed = false;
}

// Forgets the collider's overlaps silently and lowers the count of each partner. Erasing keeps the
// remaining keys in order, which the set differences in FindOverlaps depend on. MakeEvent reads
// the collider of both slots, so no pair may outlive either of them.
void Simulation::DropPairs(std::uint32_t slot) {
    ColliderEntry& e = entries_[slot];
    if (e.pairs == 0) return;
    std::erase_if(overlaps_, [&](std::uint64_t key) {
        const auto a = static_cast<std::uint32_t>(key >> 32);
        const auto b = static_cast<std::uint32_t>(key & 0xffffffffu);
        if (a != slot && b != slot) return false;
        --entries_[a == slot ? b : a].pairs;
        return true;
    });
    e.pairs = 0;
}

// ---------------------------------------------------------------- bodies

std::uint32_t Simulation::AddBody(RigidBody& rb) {
    // Slots are reused as for colliders. The slot and sim_ are set on the component here, and from
    // then on NearestBody can find it.
    std::uint32_t slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(bodies_.size());
        bodies_.emplace_back();
    }
    BodyEntry& b = bodies_[slot];
    b.body = &rb;
    b.colliders.clear();
    b.shapeDirty = false;
    rb.slot_ = slot;
    rb.sim_ = this;

    btRigidBody& body = *rb.state_->body;
    const Object& o = rb.GetObject();
    // Remembered so that the first PlaceBody sees no move unless the object has been moved since.
    b.lastPos = o.Position();
    b.lastRot = o.Rotation();
    if (Finite(b.lastPos) && Finite(b.lastRot)) {
        const btTransform frame = Frame(b.lastPos + b.lastRot * rb.centerOfMass_, b.lastRot);
        body.setWorldTransform(frame);
        // Bullet derives a kinematic body's velocity from the gap between this pose and the
        // current one; equal poses bring the body in without a false motion.
        body.setInterpolationWorldTransform(frame);
    } else {
        Log::Warning("RigidBody on \"" + o.Path() +
                     "\": its position or rotation is not a finite number");
    }
    body.setUserIndex(static_cast<int>(slot));
    body.setUserIndex2(kBody);
    // Settings go in before the body is added, because Bullet picks the collision group from the
    // kinematic flag and hands out its gravity on the way in. The activation state follows
    // afterwards, since Bullet puts bodies of mass 0, which includes kinematic ones, to sleep when
    // they are added.
    ApplySettings(rb);
    AddToWorld(rb);
    // A body comes in awake, whatever it was when it left.
    body.forceActivationState(rb.isKinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
    // Colliders below the body may already be static or belong to a body further up; the next Sync
    // hands them over.
    rescan_.push_back(slot);
    return slot;
}

void Simulation::AddToWorld(RigidBody& rb) {
    btRigidBody& body = *rb.state_->body;
    world_->addRigidBody(&body);
}

void Simulation::RemoveBody(std::uint32_t slot) {
    if (slot >= bodies_.size() || !bodies_[slot].body) return;
    BodyEntry& b = bodies_[slot];
    RigidBody& rb = *b.body;
    world_->removeRigidBody(rb.state_->body.get());
    // Its colliders look for their new place (another body or static) at the next sync.
    const std::vector<std::uint32_t> colliders = b.colliders;
    for (std::uint32_t c : colliders) {
        Detach(c);
        Queue(c);
    }
    b.body = nullptr;
    b.colliders.clear();
    if (++b.generation == 0) b.generation = 1;
    freeBodies_.push_back(slot);
    std::erase(rescan_, slot);
    rb.sim_ = nullptr;
}

void Simulation::BodyChanged(std::uint32_t slot) {
    if (slot >= bodies_.size() || !bodies_[slot].body) return;
    BodyEntry& b = bodies_[slot];
    RigidBody& rb = *b.body;
    btRigidBody& body = *rb.state_->body;
    // Read before the body is taken out and put back, as adding it can change the state.
    const bool sleeping = body.getActivationState() == ISLAND_SLEEPING;
    // Kinematic and dynamic bodies sit in different broadphase groups: take it out and back in.
    world_->removeRigidBody(&body);
    ApplySettings(rb);
    AddToWorld(rb);
    body.forceActivationState(sleeping ? ISLAND_SLEEPING
                                       : (rb.isKinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG));
    // NaN is unequal to every number, so PlaceBody's comparison is sure to report a move.
    b.lastPos = glm::vec3(NAN);  // re-read the pose (the centre of mass may have moved)
}

// Brings mass, inertia, gravity, damping and locks into Bullet from the component's fields. It can
// run repeatedly: after new settings, new gravity or a changed shape.
void Simulation::ApplySettings(RigidBody& rb) {
    btRigidBody& body = *rb.state_->body;
    float mass = rb.mass_;
    // Written as a negation so that NaN is caught along with zero and negative masses; infinity
    // needs its own test.
    if (!(mass >= kMinMass) || !std::isfinite(mass)) {
        Log::Warning("RigidBody on \"" + rb.GetObject().Path() + "\": mass " +
                     std::to_string(mass) + " kg is not usable; using " + std::to_string(kMinMass) +
                     " kg");
        mass = kMinMass;
        // The corrected value is stored in the component, so the warning is not repeated at the
        // next call.
        rb.mass_ = mass;
    }
    int flags = body.getCollisionFlags();
    if (rb.isKinematic_) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Mass 0 gives the body infinite inertia in Bullet: it pushes others and is not pushed
        // back.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet takes a compound's inertia from its bounding box, so the bounds must be current
        // here. Without shapes the body counts as a 1 m cube: 6 kg gives 1 kg m² about each axis.
        btVector3 inertia(1, 1, 1);
        if (rb.state_->compound->getNumChildShapes() > 0)
            rb.state_->compound->calculateLocalInertia(mass, inertia);
        else
            inertia *= mass / 6.0f;  // a 1 m cube
        body.setMassProps(mass, inertia);
    }
    // The world-space inertia depends on both the local inertia and the rotation, so it is worked
    // out again after either changes.
    body.updateInertiaTensor();
    const int bodyFlags = body.getFlags();
    if (rb.useGravity_ && !rb.isKinematic_) {
        body.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(Bt(gravity_));
    } else {
        // Without this flag Bullet would give the body the world's gravity again when it is added
        // or when the world's gravity is set.
        body.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(std::clamp(rb.linearDamping_, 0.0f, 1.0f),
                    std::clamp(rb.angularDamping_, 0.0f, 1.0f));
    ApplyLocks(rb);
}

void Simulation::ApplyLocks(RigidBody& rb) {
    btRigidBody& body = *rb.state_->body;
    const RigidbodyConstraints c = rb.constraints_;
    using RC = RigidbodyConstraints;
    // A factor of 0 shuts an axis to impulses, 1 leaves it open. With FreezePositionY the linear
    // factor is (1, 0, 1), and a velocity of (3, -2, 1) becomes (3, 0, 1) below.
    auto f = [c](RC flag) { return HasAll(c, flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(
        btVector3(f(RC::FreezePositionX), f(RC::FreezePositionY), f(RC::FreezePositionZ)));
    body.setAngularFactor(
        btVector3(f(RC::FreezeRotationX), f(RC::FreezeRotationY), f(RC::FreezeRotationZ)));
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
}

// ---------------------------------------------------------------- stepping

void Simulation::Sync() {
    // Bodies enabled since the last sync claim the colliders below them.
    if (!rescan_.empty()) {
        // The list is moved out and emptied first, so the loop does not depend on what is queued
        // meanwhile.
        const std::vector<std::uint32_t> scan = std::move(rescan_);
        rescan_.clear();
        for (std::uint32_t bs : scan) {
            RigidBody* rb = bodies_[bs].body;
            if (!rb) continue;
            for (Collider* c : rb->GetObject().GetComponentsInChildren<Collider>()) {
                if (c->sim_ != this) continue;
                ColliderEntry& e = entries_[c->slot_];
                // A pending collider is already queued and will find the new body by itself.
                if (e.state != State::Static && e.state != State::Moving) continue;
                // Nothing to do when it already has the right owner, such as a nearer body in
                // between.
                if (NearestBody(c->GetObject()) == e.body) continue;
                Detach(c->slot_);
                Queue(c->slot_);
            }
        }
    }
    if (!pending_.empty()) {
        const std::vector<std::uint32_t> pending = std::move(pending_);
        pending_.clear();
        for (std::uint32_t slot : pending) {
            // Cleared before Resolve, so that a later change can queue the slot again. Slots freed
            // since they were queued are skipped by the state test.
            entries_[slot].queued = false;
            if (entries_[slot].state == State::Pending) Resolve(slot);
        }
    }
    // Static colliders whose object moved, turned, scaled or changed parent since they were
    // placed: the world reports just those, so a field of still cells costs nothing here.
    std::vector<std::uint32_t> moved;
    // The world is reached through the first watched object, so the list must not be empty;
    // without static colliders there is nothing to move anyway.
    if (!watch_.empty()) {
        for (const Ref<Object>& r : watch_[0].object->GetWorld().TakeTransformChanges()) {
            const Object* o = r.Get();
            if (!o) continue;
            auto [first, end] = staticByObject_.equal_range(o);
            // Slots are gathered first, because Detach and Resolve change this map while it would
            // be walked.
            for (auto it = first; it != end; ++it) moved.push_back(it->second);
        }
    }
    for (std::uint32_t slot : moved) {
        // Resolve looks for the owner again, so a collider whose object was moved under a body
        // joins that body here.
        Detach(slot);
        Resolve(slot);
    }
    PrepareBodies();
}

void Simulation::PrepareBodies() {
    // Colliders that need a new shape or owner are collected, not handled at once, since Detach
    // would erase from the list FollowColliders is walking.
    std::vector<std::uint32_t> refit;
    for (BodyEntry& b : bodies_) {
        if (!b.body) continue;
        glm::vec3 framePos;
        glm::quat rot;
        if (!PlaceBody(b, framePos, rot)) continue;
        FollowColliders(b, framePos, rot, refit);
    }
    for (std::uint32_t slot : refit) {
        Detach(slot);
        Resolve(slot);
    }
    // A separate last pass: the refits above can add shapes to any body, including ones already
    // visited.
    for (BodyEntry& b : bodies_)
        if (b.body) SettleBody(b);
}

// Takes the moves asked of the body, and its object's pose, to Bullet; false when that pose
// is not finite. The body's frame (at its centre of mass) and rotation come out.
bool Simulation::PlaceBody(BodyEntry& b, glm::vec3& framePos, glm::quat& rot) {
    RigidBody& rb = *b.body;
    BodyState& st = *rb.state_;
    btRigidBody& body = *st.body;
    Object& o = rb.GetObject();
    // A requested move goes to the object first and then takes the same path as a move made by
    // code. The flags are cleared, so each request counts once.
    if (st.movePosition) o.SetPosition(st.targetPosition);
    if (st.moveRotation) o.SetRotation(st.targetRotation);
    st.movePosition = st.moveRotation = false;

    const glm::vec3 pos = o.Position();
    rot = o.Rotation();
    if (!Finite(pos) || !Finite(rot)) return false;
    framePos = pos + rot * rb.centerOfMass_;
    // Compared exactly with the pose WriteBack stored, so the body's own motion is not mistaken
    // for a move made by code.
    if (pos != b.lastPos || rot != b.lastRot) {
        const btTransform frame = Frame(framePos, rot);
        // For a kinematic body the interpolation pose stays at the old place; the step reads the
        // velocity from the gap. A move of 0.1 m in a step of 0.02 s gives 5 m/s.
        body.setWorldTransform(frame);
        if (rb.isKinematic_) {
            // The step turns the move into a velocity, so what it pushes gets the motion.
            if (body.getActivationState() == ISLAND_SLEEPING)
                body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Moved by code: a teleport, not a motion.
            body.setInterpolationWorldTransform(frame);
            // Bullet leaves the bounds of sleeping bodies alone, so they are refreshed here.
            // Dropping the cached pairs discards contacts that belong to the old place.
            world_->updateSingleAabb(&body);
            if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
                broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy,
                                                                            dispatcher_.get());
        }
        b.lastPos = pos;
        b.lastRot = rot;
    }
    return true;
}

void Simulation::FollowColliders(BodyEntry& b, const glm::vec3& framePos, const glm::quat& rot,
                                 std::vector<std::uint32_t>& refit) {
    RigidBody& rb = *b.body;
    BodyState& st = *rb.state_;
    Object& o = rb.GetObject();
    // Colliders follow their objects inside the body (a tool lowered, a part scaled).
    const glm::quat inv = glm::inverse(rot);
    for (std::uint32_t slot : b.colliders) {
        ColliderEntry& e = entries_[slot];
        Collider& c = *e.collider;
        const Object& co = c.GetObject();
        if (&co != &o && !co.IsChildOf(&o)) {
            refit.push_back(slot);  // moved out from under the body
            continue;
        }
        // The text is ignored here; Resolve reports it when the size really has to change.
        std::string problem;
        const ShapeDims dims = c.Dims(co.LossyScale(), problem);
        const glm::vec3 center = co.TransformPoint(c.center_);
        const glm::quat r = co.Rotation();
        const bool finite = Finite(center) && Finite(r) && Finite(dims);
        // Either the collider's numbers became usable or stopped being so, or its size changed.
        // Both need a fresh Resolve, as this method only moves existing shapes.
        if (finite != e.placed || (finite && !SameDims(dims, e.dims))) {
            refit.push_back(slot);
            continue;
        }
        if (!finite) continue;
        const glm::vec3 localPos = inv * (center - framePos);
        const glm::quat localRot = glm::normalize(inv * r);
        if (SamePose(localPos, localRot, e.localPos, e.localRot)) continue;
        // Triggers need just these two values; solid shapes are also moved inside the compound.
        e.localPos = localPos;
        e.localRot = localRot;
        if (e.solidShape) {
            const int child = ChildIndexOf(*st.compound, e.solidShape.get());
            // The last argument puts off the compound's bounds, which SettleBody recalculates once
            // for all moved children.
            if (child >= 0)
                st.compound->updateChildTransform(child, Frame(localPos, localRot), false);
            b.shapeDirty = true;
        }
    }
}

// A reshaped body's bounds and settings, and its locked axes held still.
void Simulation::SettleBody(BodyEntry& b) {
    RigidBody& rb = *b.body;
    btRigidBody& body = *rb.state_->body;
    if (b.shapeDirty) {
        // Bounds first: ApplySettings takes the inertia from them, and the broadphase box is
        // measured from them too.
        rb.state_->compound->recalculateLocalAabb();
        ApplySettings(rb);
        world_->updateSingleAabb(&body);
        if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
        b.shapeDirty = false;
    }
    if (rb.constraints_ != RigidbodyConstraints::None) {
        // Locked parts stay zero whatever touched the velocity since the last step.
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
}

// The order matters: objects go in before the step, poses come out after it, overlaps are tested
// at the new poses, and handlers run last, when they can change components without disturbing the
// passes before.
void Simulation::Step(float dt) {
    Sync();
    // With 0 as the most substeps Bullet takes one step of exactly dt instead of slicing time
    // itself. At dt 0 the motion is skipped, but overlaps are still compared and events delivered.
    if (dt > 0.0f) world_->stepSimulation(dt, 0, dt);
    WriteBack();
    FindOverlaps();
    Dispatch();
}

void Simulation::WriteBack() {
    for (BodyEntry& b : bodies_) {
        // A kinematic body takes its pose from its object, so nothing is written back.
        if (!b.body || b.body->isKinematic_) continue;
        RigidBody& rb = *b.body;
        const btRigidBody& body = *rb.state_->body;
        const btTransform& t = body.getWorldTransform();
        const glm::quat rot = Glm(t.getRotation());
        // Reverses the offset used in PlaceBody: a frame at (0, 1.5, 0), unrotated, with its
        // centre of mass at (0, 0.5, 0), puts the object at (0, 1, 0).
        const glm::vec3 pos = Glm(t.getOrigin()) - rot * rb.centerOfMass_;
        if (!Finite(pos) || !Finite(rot)) continue;
        Object& o = rb.GetObject();
        o.SetPositionAndRotation(pos, rot);
        // Read back from the object, not copied from pos: rounding in the object's transform would
        // otherwise look like a move by code at the next sync.
        b.lastPos = o.Position();
        b.lastRot = o.Rotation();
    }
}

// Moves a collider's shape along with the given body frame, from the local pose kept by Resolve
// and FollowColliders. False means it takes no part: it is unplaced or its bounds are not finite.
bool Simulation::PlaceMoving(std::uint32_t slot, const btTransform& frame) {
    ColliderEntry& e = entries_[slot];
    if (!e.placed) return false;
    const glm::quat rot = Glm(frame.getRotation());
    const glm::vec3 pos = Glm(frame.getOrigin());
    e.shape = Place(e.dims, pos + rot * e.localPos, rot * e.localRot);
    e.bounds = BoundsOf(e.shape);
    return IsFinite(e.bounds);
}

std::uint32_t Simulation::NextStamp() {
    // Each query marks the entries it visits with its own number. After the counter wraps, old
    // marks could equal new numbers, so they are cleared and counting starts again at 1.
    if (++stamp_ == 0) {
        for (ColliderEntry& e : entries_) e.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

void Simulation::FindOverlaps() {
    // The shapes of colliders on bodies are placed from Bullet's frames first, so both passes
    // below test them at the same moment.
    movers_.clear();
    for (BodyEntry& b : bodies_) {
        if (!b.body) continue;
        const btTransform& frame = b.body->state_->body->getWorldTransform();
        for (std::uint32_t slot : b.colliders)
            if (PlaceMoving(slot, frame)) movers_.push_back(slot);
    }

    found_.clear();
    // Moving against static colliders, through the grid. Two static colliders are not tested
    // against each other.
    for (std::uint32_t m : movers_) {
        const ColliderEntry& me = entries_[m];
        const std::uint32_t stamp = NextStamp();
        grid_.Query(me.bounds, [&](std::uint32_t s) {
            ColliderEntry& e = entries_[s];
            // A collider the grid reports again for the same query is tested just once.
            if (e.stamp == stamp) return;
            e.stamp = stamp;
            // Two solid shapes are Bullet's business; a pair counts here when at least one side is
            // a trigger.
            if (!e.trigger && !me.trigger) return;
            if (e.bounds.Overlaps(me.bounds) && Overlap(me.shape, e.shape))
                found_.push_back(PairKey(m, s));
        });
    }
    // Moving against moving, each pair once as j starts after i: 4 colliders make at most 6 tests.
    // Colliders of the same body do not trigger one another.
    for (std::size_t i = 0; i < movers_.size(); ++i) {
        const ColliderEntry& a = entries_[movers_[i]];
        for (std::size_t j = i + 1; j < movers_.size(); ++j) {
            const ColliderEntry& b = entries_[movers_[j]];
            if (a.body == b.body || (!a.trigger && !b.trigger)) continue;
            if (a.bounds.Overlaps(b.bounds) && Overlap(a.shape, b.shape))
                found_.push_back(PairKey(movers_[i], movers_[j]));
        }
    }
    // The set differences below need both lists sorted, and a key must stand in them once. The
    // list becomes overlaps_ at the end, so it arrives sorted in the next step as well.
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());

    // Leaves first, then enters; both sides of a pair are counted in its entries.
    std::vector<std::uint64_t>& leaves = leaves_;
    std::vector<std::uint64_t>& enters = enters_;
    leaves.clear();
    enters.clear();
    // With old pairs {1, 2} and new pairs {2, 3}, pair 1 is a leave, pair 3 an enter, and 2 stays
    // silent.
    std::set_difference(overlaps_.begin(), overlaps_.end(), found_.begin(), found_.end(),
                        std::back_inserter(leaves));
    std::set_difference(found_.begin(), found_.end(), overlaps_.begin(), overlaps_.end(),
                        std::back_inserter(enters));
    auto count = [&](std::uint64_t key, int delta) {
        entries_[key >> 32].pairs += delta;
        entries_[key & 0xffffffffu].pairs += delta;
    };
    for (std::uint64_t k : leaves) {
        count(k, -1);
        events_.push_back(MakeEvent(k, false));
    }
    for (std::uint64_t k : enters) {
        count(k, +1);
        events_.push_back(MakeEvent(k, true));
    }
    // The old list's buffer goes to found_, which is cleared and filled again in the next step.
    overlaps_.swap(found_);
}

Simulation::Event Simulation::MakeEvent(std::uint64_t key, bool enter) {
    std::uint32_t a = static_cast<std::uint32_t>(key >> 32);
    std::uint32_t b = static_cast<std::uint32_t>(key & 0xffffffffu);
    // The static side hears first; between two moving ones, the trigger.
    const ColliderEntry& ea = entries_[a];
    const ColliderEntry& eb = entries_[b];
    // If exactly one side is on a body, the other goes first. Otherwise a trigger goes before a
    // solid collider, and two alike keep the order of the key.
    const bool aFirst = (ea.state != State::Moving) != (eb.state != State::Moving)
                            ? ea.state != State::Moving
                            : (ea.trigger != eb.trigger ? ea.trigger : true);
    if (!aFirst) std::swap(a, b);
    Event ev;
    ev.enter = enter;
    const std::uint32_t slots[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const ColliderEntry& e = entries_[slots[i]];
        ev.slot[i] = slots[i];
        // The event records generations and references along with the slots, because a handler
        // that runs earlier may free a slot or destroy an object.
        ev.generation[i] = e.generation;
        ev.collider[i] = e.collider;
        Object* own = &e.collider->GetObject();
        ev.own[i] = own;
        if (e.state == State::Moving) {
            Object* bodyObject = &bodies_[e.body].body->GetObject();
            // The body's object is noted only when it differs from the collider's own, so that an
            // object holding both is told once.
            if (bodyObject != own) ev.body[i] = bodyObject;
        }
    }
    return ev;
}

void Simulation::Dispatch() {
    if (events_.empty()) return;
    // Kept from step to step: a frame of events allocates nothing.
    std::vector<Event>& events = dispatching_;
    // After the swap events_ is empty, since the list it trades with was cleared at the end of the
    // last dispatch.
    events.swap(events_);
    for (const Event& ev : events) {
        if (ev.enter && (!Registered(ev.slot[0], ev.generation[0]) ||
                         !Registered(ev.slot[1], ev.generation[1])))
            continue;  // one of them left the physics world: it will hear no leave either
        // Each side is told about the other's collider: first the collider's own object, then the
        // object of its body.
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& other = ev.collider[1 - side];
            Deliver(ev.own[side], ev.enter, other);
            if (ev.body[side]) Deliver(ev.body[side], ev.enter, other);
        }
    }
    events.clear();
}

void Simulation::Deliver(const Ref<Object>& target, bool enter, const Ref<Collider>& other) {
    Object* o = target.Get();
    if (!o || !o->ActiveInHierarchy()) return;
    // Handlers may add, remove or destroy components, or the object itself.
    const ComponentSnapshot components(*o);
    for (const Ref<Component>& ref : components) {
        // Looked up again before each component, since the handler before it may have destroyed or
        // deactivated the object.
        o = target.Get();
        if (!o || !o->ActiveInHierarchy()) return;
        Component* c = ref.Get();
        if (!c || c->IsDestroyed()) continue;
        if (enter)
            ComponentEvents::TriggerEnter(*c, other.Get());
        else
            ComponentEvents::TriggerLeave(*c, other.Get());
    }
}

// ---------------------------------------------------------------- queries

bool Simulation::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         RaycastHit& hit, bool hitTriggers, bool staticOnly) {
    // The negated test turns away a NaN distance together with zero and negative ones.
    if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) return false;
    const float len = glm::length(direction);
    if (!(len > 1e-9f)) return false;
    // Callers may pass a direction of any length; along the unit vector, t is a distance in
    // metres.
    const glm::vec3 d = direction / len;
    const float maxT = std::min(maxDistance, kMaxRayLength);
    // Brings objects moved since the last step up to date, so the ray meets them where they are
    // now.
    Sync();

    float bestT = maxT;
    std::uint32_t bestSlot = kNone;
    glm::vec3 bestNormal(0.0f);

    // Solid shapes come first, through Bullet; the distance found then limits the search among
    // triggers.
    ClosestRay ray(Bt(origin), Bt(origin + d * maxT));
    ray.staticOnly = staticOnly;
    world_->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    if (ray.hasHit()) {
        const btCollisionObject* obj = ray.m_collisionObject;
        int slot = -1;
        // A static object carries its collider's slot itself. A body carries its body slot
        // instead, so there the slot comes from the child shape that was hit.
        if (obj->getUserIndex2() == kStaticCollider) {
            slot = obj->getUserIndex();
        } else if (obj->getUserIndex2() == kBody) {
            const auto* compound = static_cast<const btCompoundShape*>(obj->getCollisionShape());
            if (ray.child >= 0 && ray.child < compound->getNumChildShapes())
                slot = compound->getChildShape(ray.child)->getUserIndex();
        }
        if (slot >= 0 && static_cast<std::size_t>(slot) < entries_.size() &&
            entries_[static_cast<std::size_t>(slot)].state != State::Free) {
            bestSlot = static_cast<std::uint32_t>(slot);
            // Bullet gives the hit as a fraction of the ray: 0.25 of a 40 m ray is 10 m.
            bestT = static_cast<float>(ray.m_closestHitFraction) * maxT;
            bestNormal = Glm(ray.m_hitNormalWorld);
        }
    }

    if (hitTriggers) {
        auto test = [&](std::uint32_t s) {
            float t = 0.0f;
            glm::vec3 n(0.0f);
            // The best distance so far is the limit, so a trigger wins only when it is strictly
            // nearer than the solid hit or an earlier trigger.
            if (RayCast(entries_[s].shape, origin, d, bestT, t, n) && t < bestT) {
                bestT = t;
                bestSlot = s;
                bestNormal = n;
            }
        };
        const std::uint32_t stamp = NextStamp();
        grid_.QueryRay(origin, d, bestT, [&](std::uint32_t s) {
            ColliderEntry& e = entries_[s];
            if (e.stamp != stamp) {
                e.stamp = stamp;
                if (e.trigger && e.placed) test(s);
            }
            // Hands the shortened range back to the grid's walk after each candidate.
            return bestT;
        });
        // Triggers on bodies are not in the grid, so they are gone through one by one. They are
        // placed again first, as their stored shapes may date from before the sync above.
        for (BodyEntry& b : bodies_) {
            if (!b.body) continue;
            const btTransform& frame = b.body->state_->body->getWorldTransform();
            for (std::uint32_t s : b.colliders)
                if (entries_[s].trigger && PlaceMoving(s, frame)) test(s);
        }
    }

    if (bestSlot == kNone) return false;
    const ColliderEntry& e = entries_[bestSlot];
    hit.collider = e.collider;
    hit.rigidBody = e.state == State::Moving ? bodies_[e.body].body : nullptr;
    hit.distance = bestT;
    hit.point = origin + d * bestT;
    const float nl = glm::length(bestNormal);
    // A normal without length stays zero; dividing by it would give NaN.
    hit.normal = nl > 0.0f ? bestNormal / nl : glm::vec3(0.0f);
    return true;
}

// One total for the process, shared by all simulations, because the allocator hooks are global.
std::size_t Simulation::BulletBytes() {
    return g_bulletBytes.load(std::memory_order_relaxed);
}

// An estimate: lists count by capacity, and the object map is charged a flat 32 bytes per element.
std::size_t Simulation::MemoryBytes() const {
    std::size_t bytes = BulletBytes() + grid_.MemoryBytes() +
                        entries_.capacity() * sizeof(ColliderEntry) +
                        bodies_.capacity() * sizeof(BodyEntry) + watch_.capacity() * sizeof(Watch) +
                        staticByObject_.size() * 32 + overlaps_.capacity() * 8 * 2;
    for (const BodyEntry& b : bodies_) bytes += b.colliders.capacity() * sizeof(std::uint32_t);
    return bytes;
}

PhysicsWorld::Counts Simulation::GetCounts() const {
    PhysicsWorld::Counts c;
    // Counts what is in the grid, so static colliders left out for a bad pose or for their
    // distance are missing.
    c.staticColliders = grid_.Size();
    for (const BodyEntry& b : bodies_)
        if (b.body) {
            ++c.bodies;
            // Counts the whole list of the body, including triggers and colliders that are
            // unplaced at the moment.
            c.movingColliders += b.colliders.size();
        }
    // Bodies and solid static colliders; triggers have no Bullet object.
    c.simulationObjects = static_cast<std::size_t>(world_->getNumCollisionObjects());
    // Bullet refits the bounds of its awake objects every step (all-bounds updating is off).
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // Static colliders are kept asleep, so they do not show up in this number.
    for (int i = 0; i < objects.size(); ++i)
        if (objects[i]->isActive()) ++c.remeasuredEachStep;
    c.overlaps = overlaps_.size();
    return c;
}

}  // namespace furrow::physics
