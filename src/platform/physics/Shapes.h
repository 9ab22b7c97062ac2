#pragma once

// Exact shape geometry of the physics layer's own queries: trigger overlaps and trigger ray
// casts. Bullet only sees solid shapes; triggers never enter it, so these tests decide every
// trigger event.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace furrow::physics {

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// A shape's size in world units (object scale applied), before placement.
struct ShapeDims {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere and capsule
    float halfSegment = 0.0f;     // capsule: half the length of its core segment
    int axis = 1;                 // capsule: 0 X, 1 Y, 2 Z of its own rotation
};

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A placed shape. For capsules segA/segB are the ends of the core segment.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};  // columns: the shape's local X, Y, Z in world space
    glm::vec3 halfExtents{0.5f};
    float radius = 0.5f;
    glm::vec3 segA{0.0f};
    glm::vec3 segB{0.0f};
};

WorldShape Place(const ShapeDims& dims, const glm::vec3& center, const glm::quat& rotation);
Aabb BoundsOf(const WorldShape& s);
bool IsFinite(const Aabb& box);

// True when the two closed shapes share a point (touching counts).
bool Overlap(const WorldShape& a, const WorldShape& b);

// First hit along origin + t * dir (dir unit length) with 0 <= t <= maxT. A ray that starts
// inside the shape does not hit it.
bool RayCast(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxT,
             float& t, glm::vec3& normal);

}  // namespace furrow::physics
