/*
 * Builds world-space rays from screen points and forwards stepping, gravity, ray casts and
 * statistics to the one simulation that PhysicsWorld owns. A screen cast chains the two: a ray
 * that cannot be built keeps a zero direction, which the ray cast then reports as no hit.
 */
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

#include "platform/physics/Simulation.h"

namespace furrow {

Ray ScreenPointToRay(const glm::mat4& view, const glm::mat4& projection, const glm::vec4& viewport,
                     const glm::vec2& screenPoint) {
    Ray ray;
    // Set before any check, so each early return below hands back the zero direction that marks
    // failure.
    ray.direction = glm::vec3(0.0f);
    // Written as negated comparisons so that a NaN width or height is rejected too.
    if (!(viewport.z > 0.0f) || !(viewport.w > 0.0f)) return ray;
    const glm::mat4 viewProjection = projection * view;
    const float det = glm::determinant(viewProjection);
    if (!std::isfinite(det) || std::abs(det) < 1e-20f) return ray;
    const glm::mat4 inverse = glm::inverse(viewProjection);
    // Maps pixels to the -1 to 1 range across the viewport. With x 100 and width 800, pixel 500
    // gives 400 / 800 * 2 - 1 = 0, the centre.
    const float x = (screenPoint.x - viewport.x) / viewport.z * 2.0f - 1.0f;
    const float y = (screenPoint.y - viewport.y) / viewport.w * 2.0f - 1.0f;
    // The same screen position is taken back at depth -1 (near) and 1 (far). The results are
    // homogeneous and need dividing by w, which is about zero for a point at infinity, hence the
    // check before the division.
    const glm::vec4 nearH = inverse * glm::vec4(x, y, -1.0f, 1.0f);
    const glm::vec4 farH = inverse * glm::vec4(x, y, 1.0f, 1.0f);
    if (std::abs(nearH.w) < 1e-20f || std::abs(farH.w) < 1e-20f) return ray;
    const glm::vec3 nearP = glm::vec3(nearH) / nearH.w;
    const glm::vec3 farP = glm::vec3(farH) / farH.w;
    const glm::vec3 dir = farP - nearP;
    const float len = glm::length(dir);
    if (!std::isfinite(len) || len < 1e-12f) return ray;
    ray.origin = nearP;
    ray.direction = dir / len;
    return ray;
}

PhysicsWorld::PhysicsWorld() : sim_(std::make_unique<physics::Simulation>()) {}

// Defaulted here and not in the header because unique_ptr needs the complete Simulation type to
// delete it, and the header only declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(World&, float dt) {
    sim_->Step(dt);
}

glm::vec3 PhysicsWorld::Gravity() const {
    return sim_->Gravity();
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    sim_->SetGravity(gravity);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers) {
    return sim_->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    return sim_->Raycast(ray.origin, ray.direction, maxDistance, hit, hitTriggers);
}

bool PhysicsWorld::RaycastStatic(const glm::vec3& origin, const glm::vec3& direction,
                                 float maxDistance, RaycastHit& hit) {
    // The last two arguments leave triggers out and limit the cast to colliders without a rigid
    // body.
    return sim_->Raycast(origin, direction, maxDistance, hit, false, true);
}

bool PhysicsWorld::RaycastFromScreen(const glm::mat4& view, const glm::mat4& projection,
                                     const glm::vec4& viewport, const glm::vec2& screenPoint,
                                     float maxDistance, RaycastHit& hit, bool hitTriggers) {
    return Raycast(ScreenPointToRay(view, projection, viewport, screenPoint), maxDistance, hit,
                   hitTriggers);
}

PhysicsWorld::Counts PhysicsWorld::GetCounts() const {
    return sim_->GetCounts();
}

std::size_t PhysicsWorld::MemoryBytes() const {
    return sim_->MemoryBytes();
}

}  // namespace furrow
