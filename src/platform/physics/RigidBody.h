#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

void RegisterPhysicsTypes();
namespace physics {
class Simulation;
struct BodyState;
}  // namespace physics

// Axis locks in world space; combine with |. In scene files: one of the names below, or the sum
// of the numbers for other combinations.
enum class RigidbodyConstraints : std::uint8_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) |
                                             static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) &
                                             static_cast<std::uint8_t>(b));
}
// True when every flag of `flags` is set in c.
constexpr bool HasAll(RigidbodyConstraints c, RigidbodyConstraints flags) {
    return (c & flags) == flags;
}

enum class ForceMode : std::uint8_t {
    Force,           // newtons, over the next fixed step
    Acceleration,    // m/s², over the next fixed step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

// Makes its object move under physics. Dynamic bodies are moved by the simulation and write
// their pose to the object after each fixed step; moving such an object from code teleports the
// body. Kinematic bodies follow their object, read before each fixed step, and push dynamic
// bodies without being pushed. Colliders on the object and on descendants without a nearer body
// form the body's shape. Joins the physics world in OnEnabled (awake), leaves in OnDisabled.
// Nothing here steps at time scale 0: sleep, velocities and constraints stay as they are.
class RigidBody final : public Component {
public:
    FURROW_FIELDS(RigidBody);
    RigidBody();
    ~RigidBody() override;

    float Mass() const { return mass_; }  // kg, default 1, must be above 0
    void SetMass(float kg);
    bool IsKinematic() const { return isKinematic_; }  // default false
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }  // default true
    void SetUseGravity(bool useGravity);
    // Locks take effect at once: the locked parts of the velocities become zero.
    RigidbodyConstraints Constraints() const { return constraints_; }  // default None
    void SetConstraints(RigidbodyConstraints constraints);
    // Fraction of the linear / angular velocity lost per second, 0..1; defaults 0 and 0.05.
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);
    // Centre of mass in the object's local space, metres (unscaled); default the origin.
    const glm::vec3& CenterOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const glm::vec3& local);

    // World space, m/s and rad/s. Setting a non-zero value wakes the body.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    // Dynamic bodies in the physics world only; wakes the body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body (and its object) there at the next fixed step; a kinematic body sweeps
    // there, so what it pushes gets the motion.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // A sleeping body has no velocity and is not simulated until something touches it, a force
    // or velocity is given, or WakeUp is called.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class physics::Simulation;
    friend void RegisterPhysicsTypes();
    void Changed();

    FURROW_FIELD_AS(float, mass_, "mass") = 1.0f;
    FURROW_FIELD_AS(bool, isKinematic_, "isKinematic") = false;
    FURROW_FIELD_AS(bool, useGravity_, "useGravity") = true;
    FURROW_FIELD_AS(RigidbodyConstraints, constraints_, "constraints") = RigidbodyConstraints::None;
    FURROW_FIELD_AS(float, linearDamping_, "linearDamping") = 0.0f;
    FURROW_FIELD_AS(float, angularDamping_, "angularDamping") = 0.05f;
    FURROW_FIELD_AS(glm::vec3, centerOfMass_, "centerOfMass"){0.0f};

    std::unique_ptr<physics::BodyState> state_;  // the Bullet body, kept across enable/disable
    physics::Simulation* sim_ = nullptr;         // set while in a physics world
    std::uint32_t slot_ = 0;
};

}  // namespace furrow
