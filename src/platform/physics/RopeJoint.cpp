/*
 * Pulls two anchored ends together while they are further apart than the rope is long. Enabling
 * the joint builds an action that registers itself with Bullet's world. Bullet calls it in each
 * step, where it reads the joint's fields afresh, works out one spring and damper force, keeps it
 * as the tension and gives the moving ends opposite impulses. Disabling the joint destroys the
 * action, which takes it out of the world again.
 */
#include "platform/physics/RopeJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace furrow {
namespace physics {
namespace {

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// A local point of a body's object, relative to the body's centre of mass, in world axes.
btVector3 Lever(RigidBody& rb, const glm::vec3& local) {
    const Object& o = rb.GetObject();
    // Scale applies to the anchor but not to the centre of mass: anchor (0, 0, 2) at scale 2 with
    // centre (0, 0.5, 0) gives (0, -0.5, 4). The turn comes from Bullet's body, because the object
    // gets its new pose only after the step.
    const glm::vec3 offset = local * o.LossyScale() - rb.CenterOfMass();
    return BulletBody(rb).getWorldTransform().getBasis() * Bt(offset);
}

// A disabled or kinematic body fails this test and acts as a fixed point: the other end is pulled
// towards it, but it takes no impulse itself.
bool Simulated(RigidBody* rb) {
    return rb && rb->IsActiveAndEnabled() && !rb->IsKinematic() && BulletBody(*rb).isInWorld();
}

}  // namespace

// The rope as an action of the Bullet world: after each step's integration it gives both ends
// the impulse of the spring and damper for that step, as the vehicle gives its wheels theirs.
class RopeAction final : public btActionInterface {
public:
    RopeAction(RopeJoint& joint, btDiscreteDynamicsWorld& world) : joint_(&joint), world_(world) {
        world_.addAction(this);
    }
    ~RopeAction() override { world_.removeAction(this); }
    RopeAction(const RopeAction&) = delete;
    RopeAction& operator=(const RopeAction&) = delete;

    void updateAction(btCollisionWorld*, btScalar step) override {
        RopeJoint* joint = joint_.Get();
        if (!joint) return;
        // Cleared first, so that each early return below leaves the tension at 0.
        joint->tension_ = 0.0f;
        RigidBody* own = joint->GetObject().GetComponent<RigidBody>();
        RigidBody* other = joint->connectedBody.Get();
        const bool ownMoves = Simulated(own);
        const bool otherMoves = Simulated(other);
        if (!ownMoves && !otherMoves) return;

        auto end = [&](RigidBody* rb, const glm::vec3& local, bool moves, btVector3& lever) {
            if (moves) {
                lever = Lever(*rb, local);
                return BulletBody(*rb).getCenterOfMassPosition() + lever;
            }
            lever = btVector3(0, 0, 0);
            return Bt(rb ? rb->GetObject().TransformPoint(local) : local);
        };
        btVector3 leverA, leverB;
        const btVector3 a = end(own, joint->anchor, ownMoves, leverA);
        const btVector3 b = end(other, joint->connectedAnchor, otherMoves, leverB);
        const btVector3 span = b - a;
        const float distance = static_cast<float>(span.length());
        const float length = std::max(1e-3f, joint->length);
        // Length is at least 1e-3, so past this test the division by distance cannot meet zero.
        // The negated form also stops on a NaN distance.
        if (!(distance > length)) return;
        const btVector3 n = span / distance;

        const btVector3 va =
            ownMoves ? BulletBody(*own).getVelocityInLocalPoint(leverA) : btVector3(0, 0, 0);
        const btVector3 vb =
            otherMoves ? BulletBody(*other).getVelocityInLocalPoint(leverB) : btVector3(0, 0, 0);
        const float stretching = static_cast<float>((vb - va).dot(n));  // m/s, lengthening
        const float stretch = distance - length;
        const float k = std::max(0.0f, joint->spring);
        float force = k * stretch + std::max(0.0f, joint->damping) * stretching;
        const float hard = std::max(0.0f, joint->maxStretch);
        // Past maxStretch the slope is k + 9k. With spring 50000, maxStretch 1 and a stretch of
        // 1.5 m: 75000 N plus 9 * 50000 * 0.5 = 225000 N, together 300000 N before damping.
        if (stretch > hard) force += 9.0f * k * (stretch - hard);
        if (!std::isfinite(force) || force <= 0.0f) return;  // a rope only pulls
        joint->tension_ = force;
        // The direction n runs from a to b, so the own end gets the impulse as it is and the other
        // end its negative.
        const btVector3 impulse = n * (force * step);
        if (ownMoves) {
            // Bullet does not move a sleeping body, so it is woken before it gets the impulse.
            BulletBody(*own).activate();
            BulletBody(*own).applyImpulse(impulse, leverA);
        }
        if (otherMoves) {
            BulletBody(*other).activate();
            BulletBody(*other).applyImpulse(-impulse, leverB);
        }
    }

    void debugDraw(btIDebugDraw*) override {}

private:
    Ref<RopeJoint> joint_;
    btDiscreteDynamicsWorld& world_;
};

}  // namespace physics

RopeJoint::RopeJoint() = default;
RopeJoint::~RopeJoint() = default;

void RopeJoint::OnEnabled() {
    PhysicsWorld* physics = GetWorld().GetSystem<PhysicsWorld>();
    if (!physics) return;
    if (!GetObject().GetComponent<RigidBody>())
        Log::Warning("RopeJoint on \"" + GetObject().Path() +
                     "\": its object has no RigidBody; only the connected end is pulled");
    action_ = std::make_unique<physics::RopeAction>(*this, BulletWorld(*physics));
}

void RopeJoint::OnDisabled() {
    action_.reset();
    tension_ = 0.0f;
}

glm::vec3 RopeJoint::AnchorPosition() const {
    return GetObject().TransformPoint(anchor);
}

glm::vec3 RopeJoint::ConnectedAnchorPosition() const {
    if (const RigidBody* rb = connectedBody.Get())
        return rb->GetObject().TransformPoint(connectedAnchor);
    return connectedAnchor;
}

}  // namespace furrow
