/*
 * Tests bounding spheres and boxes against a view-projection matrix to skip what cannot be on
 * screen. Both tests may accept something just outside a corner of the view, but do not reject
 * what is inside.
 */
#pragma once

#include <glm/glm.hpp>

namespace furrow {

// The six planes of a view-projection matrix, normals pointing inwards.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& m) {
        // GLM stores columns first, so the rows are gathered by hand. A point is inside when -w <=
        // x, y, z <= w, and each raw plane is one of those inequalities.
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        const glm::vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1,
                                  row3 - row1, row3 + row2, row3 - row2};
        for (int i = 0; i < 6; ++i) {
            const float len = glm::length(glm::vec3(raw[i]));
            // Unit normals make the plane equation a distance in metres, which Sees compares with
            // the radius.
            planes[i] = len > 0.0f ? raw[i] / len : raw[i];
        }
    }
    bool Sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    // An axis-aligned box: seen unless wholly outside one plane.
    bool SeesBox(const glm::vec3& min, const glm::vec3& max) const {
        for (const glm::vec4& p : planes) {
            // The corner furthest along the normal; if even that one is behind the plane, the
            // whole box is.
            const glm::vec3 far(p.x >= 0.0f ? max.x : min.x, p.y >= 0.0f ? max.y : min.y,
                                p.z >= 0.0f ? max.z : min.z);
            if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
        }
        return true;
    }
};

}  // namespace furrow
