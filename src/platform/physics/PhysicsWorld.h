#pragma once

#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/Ray.h"
#include "platform/engine/World.h"

namespace furrow {

class Collider;
class RigidBody;
namespace physics {
class Simulation;
}

// The ray from a camera through a point of the screen. viewport is {x, y, width, height} in
// pixels and screenPoint is in pixels, both measured from the bottom-left corner (y up). The ray
// starts on the near plane. Singular matrices or an empty viewport give a zero direction.
Ray ScreenPointToRay(const glm::mat4& view, const glm::mat4& projection, const glm::vec4& viewport,
                     const glm::vec2& screenPoint);

struct RaycastHit {
    Collider* collider = nullptr;    // valid until colliders change
    RigidBody* rigidBody = nullptr;  // the body the collider belongs to, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the origin
};

// Colliders, rigid bodies, triggers and ray casts of one World (Bullet underneath). Add it to
// the world before any scene loads; colliders enabled in a world without one stay inert.
//
// Each fixed step: colliders and bodies enabled or moved since the last step are taken in,
// kinematic bodies read their objects, the simulation advances by the fixed step, dynamic bodies
// write their objects, then trigger overlaps are found and their events delivered (see
// Collider). Static triggers are kept in a grid of their own and never enter the simulation.
class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void FixedStep(World& world, float dt) override;

    // m/s²; default (0, -9.81, 0).
    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // Closest collider along the ray within maxDistance metres (infinity allowed: then 100 km).
    // Triggers count only when hitTriggers is set; a ray that starts inside a trigger does not
    // hit it. False, with hit untouched, for no hit, a zero or non-finite direction or origin,
    // or a distance that is not above 0.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit& hit, bool hitTriggers = false);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers = false);
    // As Raycast, but only solid colliders without a rigid body count (the level's buildings,
    // trees and ground): what a camera must not pass through, whatever vehicles are about.
    bool RaycastStatic(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                       RaycastHit& hit);
    // Cast from a camera through a screen point (see ScreenPointToRay).
    bool RaycastFromScreen(const glm::mat4& view, const glm::mat4& projection,
                           const glm::vec4& viewport, const glm::vec2& screenPoint,
                           float maxDistance, RaycastHit& hit, bool hitTriggers = false);

    // What the world holds, for tests and diagnostics.
    struct Counts {
        std::size_t staticColliders = 0;  // in the grid (solid and trigger)
        std::size_t movingColliders = 0;  // belonging to bodies
        std::size_t bodies = 0;
        std::size_t simulationObjects = 0;   // entries of the Bullet world
        std::size_t remeasuredEachStep = 0;  // of those, the ones whose bounds a step refits
        std::size_t overlaps = 0;            // trigger pairs overlapping after the last step
    };
    Counts GetCounts() const;
    // Bytes the physics holds: Bullet's allocations (the process's) and the colliders' records.
    std::size_t MemoryBytes() const;

private:
    friend class physics::Simulation;
    std::unique_ptr<physics::Simulation> sim_;
};

}  // namespace furrow
