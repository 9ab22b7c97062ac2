#pragma once

#include <glm/glm.hpp>

namespace furrow {

// A half-line in world space, as cameras make them and ray casts take them.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length; zero when no ray could be made
};

}  // namespace furrow
