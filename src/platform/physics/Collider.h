#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class RigidBody;
void RegisterPhysicsTypes();
namespace physics {
class Simulation;
struct ShapeDims;
}  // namespace physics

// A shape of its object for collisions, triggers and ray casts.
//
// A collider is in the physics world while it is enabled on an active object: it joins in
// OnEnabled and leaves in OnDisabled (leaving raises no trigger leave). It moves with the nearest
// enabled RigidBody on its object or an ancestor, as part of that body's shape; without one it is
// static. Its placement follows its object, scale included; a static collider's new placement
// is taken at the next fixed step.
//
// Trigger events: when two colliders start or stop overlapping, at least one of them is a
// trigger and at least one belongs to a rigid body, every component of each collider's object
// hears OnTriggerEnter / OnTriggerLeave with the other collider, and so does every component of
// the body's object when the collider sits on a child of its body. Overlaps are found after
// each fixed step and delivered after it: leaves first, then enters; within a pair the static
// side first. An enter is dropped if either collider left the physics world meanwhile; a leave
// is still delivered, with a null collider if the other one was destroyed. Disabled components
// hear them too, components of inactive objects do not.
class Collider : public Component {
public:
    FURROW_FIELDS(Collider);
    ~Collider() override;

    // Solid colliders block bodies and rays; triggers only report overlaps.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Shape centre in the object's local space (metres, before the object's scale).
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);

    // The body this collider moves with; null when static or outside a physics world.
    RigidBody* AttachedRigidBody() const;

protected:
    Collider() = default;
    void OnEnabled() final;
    void OnDisabled() final;
    // A shape field changed: the physics world refits the collider before its next query.
    void ShapeChanged();
    // Size in world units for the object's lossy scale. Appends to problem what had to be fixed
    // (negative or non-finite sizes); empty when the fields were usable as they are.
    virtual physics::ShapeDims Dims(const glm::vec3& scale, std::string& problem) const = 0;

private:
    friend class physics::Simulation;
    friend void RegisterPhysicsTypes();

    FURROW_FIELD_AS(bool, isTrigger_, "isTrigger") = false;
    FURROW_FIELD_AS(glm::vec3, center_, "center"){0.0f};

    physics::Simulation* sim_ = nullptr;  // set while in a physics world
    std::uint32_t slot_ = 0;
};

// An oriented box.
class BoxCollider final : public Collider {
public:
    FURROW_FIELDS(BoxCollider);
    // Edge lengths in the object's local space (metres, before scale); default 1 x 1 x 1.
    // Negative parts count as their size; each edge is at least 1 mm.
    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& size);

protected:
    physics::ShapeDims Dims(const glm::vec3& scale, std::string& problem) const override;

private:
    friend void RegisterPhysicsTypes();
    FURROW_FIELD_AS(glm::vec3, size_, "size"){1.0f};
};

class SphereCollider final : public Collider {
public:
    FURROW_FIELDS(SphereCollider);
    // Metres before scale (the largest scale axis applies); default 0.5, at least 1 mm.
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    physics::ShapeDims Dims(const glm::vec3& scale, std::string& problem) const override;

private:
    friend void RegisterPhysicsTypes();
    FURROW_FIELD_AS(float, radius_, "radius") = 0.5f;
};

enum class CapsuleDirection : std::uint8_t { X = 0, Y = 1, Z = 2 };

// A cylinder with half-sphere ends along one local axis.
class CapsuleCollider final : public Collider {
public:
    FURROW_FIELDS(CapsuleCollider);
    // Metres before scale; default 0.5, at least 1 mm.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end along the axis, metres before scale; default 2. Below 2 * radius it is a sphere.
    float Height() const { return height_; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return direction_; }  // default Y
    void SetDirection(CapsuleDirection direction);

protected:
    physics::ShapeDims Dims(const glm::vec3& scale, std::string& problem) const override;

private:
    friend void RegisterPhysicsTypes();
    FURROW_FIELD_AS(float, radius_, "radius") = 0.5f;
    FURROW_FIELD_AS(float, height_, "height") = 2.0f;
    FURROW_FIELD_AS(CapsuleDirection, direction_, "direction") = CapsuleDirection::Y;
};

}  // namespace furrow
