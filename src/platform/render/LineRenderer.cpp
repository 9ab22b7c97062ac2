/*
 * Edits and reads the points of a line by index. Bad indices and negative counts leave the points
 * unchanged: the setters log a warning, while WorldPosition quietly returns the origin.
 */
#include "platform/render/LineRenderer.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Warning("LineRenderer \"" + GetObject().Path() + "\": position count " +
                     std::to_string(count) + " is negative");
        return;
    }
    // Growing keeps the existing points; shrinking drops them from the end.
    positions.resize(static_cast<std::size_t>(count), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("LineRenderer \"" + GetObject().Path() + "\": position " +
                     std::to_string(index) + " is outside 0.." +
                     std::to_string(PositionCount() - 1));
        return;
    }
    positions[static_cast<std::size_t>(index)] = p;
}

glm::vec3 LineRenderer::WorldPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return glm::vec3(0.0f);
    const glm::vec3& p = positions[static_cast<std::size_t>(index)];
    // Local points are transformed on each call, so the result follows the object as it moves.
    return useWorldSpace ? p : GetObject().TransformPoint(p);
}

}  // namespace furrow
