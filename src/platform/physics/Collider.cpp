/*
 * Ties colliders to the physics world and turns their raw fields into usable shape sizes.
 * OnEnabled takes a slot from the world's simulation and keeps it beside the simulation pointer;
 * while that pointer is null, change notices and body lookups do nothing. Setters store a value
 * that differs and report the slot as changed, while the Dims overrides combine fields with the
 * object's scale, replace values a shape cannot use and append an explanation to the caller's
 * string.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Simulation.h"

namespace furrow {
namespace {

constexpr float kMinSize = 1e-3f;  // metres: the thinnest shape the simulation accepts

std::string Text(const glm::vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A length field: negative counts as its size, non-finite falls back; problems are noted.
float Length(float value, float fallback, const char* name, std::string& problem) {
    // This test has to come first: NaN fails every comparison and would slip past the negative
    // check, and minus infinity would be flipped to plus infinity there.
    if (!std::isfinite(value)) {
        problem += std::string(problem.empty() ? "" : "; ") + name +
                   " is not a finite number; using " + std::to_string(fallback);
        return fallback;
    }
    if (value < 0.0f) {
        problem += std::string(problem.empty() ? "" : "; ") + name + " " + std::to_string(value) +
                   " is negative; using its size";
        return -value;
    }
    return value;
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

// Whether this world said it has no physics for a collider (once a world, not once a process).
struct NoPhysicsReported {
    bool logged = false;
};
}  // namespace

// The pointer is still set here only if OnDisabled did not run after the collider joined, so the
// slot is given back once.
Collider::~Collider() {
    if (sim_) sim_->RemoveCollider(slot_);
}

void Collider::OnEnabled() {
    PhysicsWorld* pw = GetWorld().GetSystem<PhysicsWorld>();
    if (!pw) {
        bool& logged = GetWorld().State<NoPhysicsReported>().logged;
        if (!logged) {
            logged = true;
            Log::Warning("Physics: this world has no PhysicsWorld; colliders stay inert");
        }
        return;
    }
    sim_ = &physics::Simulation::Of(*pw);
    slot_ = sim_->AddCollider(*this);
}

void Collider::OnDisabled() {
    if (!sim_) return;
    sim_->RemoveCollider(slot_);
    // Clearing the pointer keeps the destructor from removing a slot that this collider no longer
    // holds.
    sim_ = nullptr;
}

void Collider::ShapeChanged() {
    if (sim_) sim_->ColliderChanged(slot_);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    if (center_ == center) return;
    center_ = center;
    ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
    return sim_ ? sim_->BodyOfCollider(slot_) : nullptr;
}

// ---------------------------------------------------------------- box

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size_ == size) return;
    size_ = size;
    ShapeChanged();
}

physics::ShapeDims BoxCollider::Dims(const glm::vec3& scale, std::string& problem) const {
    glm::vec3 size = size_;
    // One bad component replaces the whole size, not just that edge.
    if (!Finite(size)) {
        problem += "size " + Text(size_) + " is not finite; using (1, 1, 1)";
        size = glm::vec3(1.0f);
    } else if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
        // Only the note is added here; the glm::abs below is what makes the edge positive.
        problem += "size " + Text(size_) + " has a negative edge; using its length";
    }
    physics::ShapeDims d;
    d.kind = physics::ShapeKind::Box;
    // The minimum applies to the full scaled edge, before halving. Size (2, -4, 0) at scale 1
    // gives half extents (1, 2, 0.0005).
    d.halfExtents = glm::max(glm::abs(size) * glm::abs(scale), glm::vec3(kMinSize)) * 0.5f;
    return d;
}

// ---------------------------------------------------------------- sphere

void SphereCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

physics::ShapeDims SphereCollider::Dims(const glm::vec3& scale, std::string& problem) const {
    physics::ShapeDims d;
    d.kind = physics::ShapeKind::Sphere;
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // -3, 2) becomes 1.5.
    const float s = std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
    d.radius = std::max(Length(radius_, 0.5f, "radius", problem) * s, kMinSize);
    return d;
}

// ---------------------------------------------------------------- capsule

void CapsuleCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    ShapeChanged();
}

physics::ShapeDims CapsuleCollider::Dims(const glm::vec3& scale, std::string& problem) const {
    int axis = static_cast<int>(direction_);
    // The axis indexes scale below, so a value outside 0 to 2 must be replaced before that.
    if (axis < 0 || axis > 2) {
        problem += "direction " + std::to_string(axis) + " is not X, Y or Z; using Y";
        axis = 1;
    }
    physics::ShapeDims d;
    d.kind = physics::ShapeKind::Capsule;
    d.axis = axis;
    // The two axes across the capsule follow by wrapping: for Y (1) they are 2 and 0. The larger
    // scale wins, which keeps the cross-section round.
    const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    d.radius = std::max(Length(radius_, 0.5f, "radius", problem) * across, kMinSize);
    const float height = Length(height_, 2.0f, "height", problem) * std::abs(scale[axis]);
    // Height includes both round ends, so the radius comes off each half. Height 2 with radius 0.5
    // leaves 0.5; height 0.8 would give -0.1 and is held at 0, a sphere.
    d.halfSegment = std::max(0.0f, height * 0.5f - d.radius);
    return d;
}

}  // namespace furrow
