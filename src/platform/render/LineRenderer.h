#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/render/GraphicsComponent.h"

namespace furrow {

// A polyline drawn as a flat ribbon that faces the camera (guidance lines, fences, ropes).
class LineRenderer : public GraphicsComponent {
public:
    FURROW_FIELDS(LineRenderer);
    LineRenderer() : GraphicsComponent(Kind::LineRenderer) {}

    // Metres; world space, or the object's local space
    FURROW_FIELD(std::vector<glm::vec3>, positions);
    FURROW_FIELD(float, width) = 0.1f;  // metres
    FURROW_FIELD(glm::vec4, color){1.0f};
    FURROW_FIELD(bool, useWorldSpace) = true;
    FURROW_FIELD(bool, loop) = false;  // joins the last point back to the first

    int PositionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count);  // new points start at the origin; negative: logged
    void SetPosition(int index, const glm::vec3& p);  // out of range: logged, nothing changes
    void SetPositions(std::vector<glm::vec3> points) { positions = std::move(points); }
    // A point in world space (local points are transformed); out of range gives the origin.
    glm::vec3 WorldPosition(int index) const;
};

}  // namespace furrow
