/*
 * Passes a rigid body's settings, velocities, forces and move targets to the Bullet body reached
 * through state_. That state is created with the component, so velocity and damping can be set
 * before the body joins a world, whereas forces and torques need sim_ and are dropped without it.
 * Mass, kinematic and centre-of-mass edits are reported as changes, gravity and constraints go
 * through ApplySettings, and damping is written to the Bullet body directly.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Simulation.h"

namespace furrow {
namespace {

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether this world said it has no physics for a rigid body (once a world, not once a process).
struct NoPhysicsReported {
    bool logged = false;
};
}  // namespace

RigidBody::RigidBody() : state_(std::make_unique<physics::BodyState>()) {}

RigidBody::~RigidBody() {
    if (sim_) sim_->RemoveBody(slot_);
}

void RigidBody::OnEnabled() {
    PhysicsWorld* pw = GetWorld().GetSystem<PhysicsWorld>();
    if (!pw) {
        bool& logged = GetWorld().State<NoPhysicsReported>().logged;
        if (!logged) {
            logged = true;
            Log::Warning("Physics: this world has no PhysicsWorld; rigid bodies stay inert");
        }
        return;
    }
    // The component itself is handed over and no slot comes back, unlike a collider, which stores
    // its own pointer and slot.
    physics::Simulation::Of(*pw).AddBody(*this);
}

void RigidBody::OnDisabled() {
    if (sim_) sim_->RemoveBody(slot_);
}

void RigidBody::Changed() {
    if (sim_) sim_->BodyChanged(slot_);
}

void RigidBody::SetMass(float kg) {
    // The negated comparison also catches NaN, and isfinite catches infinity; either way the old
    // mass is kept.
    if (!(kg > 0.0f) || !std::isfinite(kg)) {
        Log::Warning("RigidBody on \"" + GetObject().Path() + "\": mass " + std::to_string(kg) +
                     " kg is not above 0; it stays " + std::to_string(mass_) + " kg");
        return;
    }
    mass_ = kg;
    Changed();
}

void RigidBody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    Changed();
}

void RigidBody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    // Outside a world only the field changes; there is no body update as there is for constraints.
    if (sim_) sim_->ApplySettings(*this);
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    // Applied to the body at once, in the world or not: the locked velocity parts drop to zero.
    if (sim_)
        sim_->ApplySettings(*this);
    else
        physics::Simulation::ApplyLocks(*this);
}

void RigidBody::SetLinearDamping(float damping) {
    if (!std::isfinite(damping)) return;
    linearDamping_ = std::clamp(damping, 0.0f, 1.0f);
    // Bullet sets both dampings in one call, so the other one is passed again, clamped in case its
    // field holds a finite value outside 0 to 1.
    state_->body->setDamping(linearDamping_, std::clamp(angularDamping_, 0.0f, 1.0f));
}

void RigidBody::SetAngularDamping(float damping) {
    if (!std::isfinite(damping)) return;
    angularDamping_ = std::clamp(damping, 0.0f, 1.0f);
    state_->body->setDamping(std::clamp(linearDamping_, 0.0f, 1.0f), angularDamping_);
}

void RigidBody::SetCenterOfMass(const glm::vec3& local) {
    if (!Finite(local) || local == centerOfMass_) return;
    centerOfMass_ = local;
    Changed();
}

glm::vec3 RigidBody::Velocity() const {
    return Glm(state_->body->getLinearVelocity());
}

glm::vec3 RigidBody::AngularVelocity() const {
    return Glm(state_->body->getAngularVelocity());
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity)) {
        Log::Warning("RigidBody on \"" + GetObject().Path() +
                     "\": velocity is not finite; ignored");
        return;
    }
    btRigidBody& body = *state_->body;
    // The linear factor is 0 on a locked axis, so velocity (3, 2, 0) with Y locked becomes (3, 0,
    // 0).
    body.setLinearVelocity(Bt(velocity) * body.getLinearFactor());
    // A zero velocity does not wake the body, so stopping one that sleeps leaves it asleep.
    if (velocity != glm::vec3(0.0f)) WakeUp();
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity)) {
        Log::Warning("RigidBody on \"" + GetObject().Path() +
                     "\": angular velocity is not finite; ignored");
        return;
    }
    btRigidBody& body = *state_->body;
    body.setAngularVelocity(Bt(velocity) * body.getAngularFactor());
    if (velocity != glm::vec3(0.0f)) WakeUp();
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!sim_ || isKinematic_ || !Finite(force)) return;
    btRigidBody& body = *state_->body;
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(Bt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels it: 2 m/s² on 10 kg
            // is applied as 20 N.
            body.applyCentralForce(Bt(force) * mass_);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(Bt(force));
            break;
        case ForceMode::VelocityChange:
            // Writing the velocity directly bypasses the linear factor that Bullet applies to
            // forces and impulses, so it is applied here.
            body.setLinearVelocity(body.getLinearVelocity() + Bt(force) * body.getLinearFactor());
            break;
    }
    WakeUp();
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!sim_ || isKinematic_ || !Finite(torque)) return;
    btRigidBody& body = *state_->body;
    // Locked axes are removed up front because two of the modes below write the angular velocity
    // themselves.
    const btVector3 t = Bt(torque) * body.getAngularFactor();
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Adds one fixed step's worth of spin at once, without involving the inertia: 5 rad/s²
            // with a 0.02 s step adds 0.1 rad/s. Lasting acceleration takes a call every fixed
            // step.
            body.setAngularVelocity(body.getAngularVelocity() + t * GetTime().FixedDeltaTime());
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + t);
            break;
    }
    WakeUp();
}

void RigidBody::MovePosition(const glm::vec3& position) {
    if (!Finite(position)) return;
    // Only records the target and leaves the Bullet body where it is; a later call overwrites the
    // earlier target.
    state_->movePosition = true;
    state_->targetPosition = position;
}

void RigidBody::MoveRotation(const glm::quat& rotation) {
    const float n = glm::length(rotation);
    // A quaternion of almost no length has no usable direction and would make the division below
    // blow up. Others are scaled to unit length, so callers need not normalize.
    if (!std::isfinite(n) || n < 1e-6f) return;
    state_->moveRotation = true;
    state_->targetRotation = rotation / n;
}

void RigidBody::Sleep() {
    btRigidBody& body = *state_->body;
    // Velocities and pending forces are cleared so that the body does not resume old motion when
    // it wakes.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    // The forced variant is needed because Bullet's plain setActivationState leaves a body marked
    // DISABLE_DEACTIVATION unchanged, and WakeUp gives kinematic bodies that mark.
    body.forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    btRigidBody& body = *state_->body;
    // Kinematic bodies are kept from falling asleep at all, while dynamic ones become active and
    // may sleep again later.
    body.forceActivationState(isKinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    // Restarting the timer gives the body the full period of rest before Bullet may put it back to
    // sleep.
    body.setDeactivationTime(0.0f);
}

bool RigidBody::IsSleeping() const {
    return state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace furrow
