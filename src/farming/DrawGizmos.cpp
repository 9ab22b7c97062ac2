#include "farming/DrawGizmos.h"

#include "platform/engine/Object.h"

namespace furrow {

// The local position used as world coordinates, as the markers were placed.
void DrawGizmos::OnDrawGizmos(GizmoDraw& draw) const {
    draw.Sphere(GetObject().LocalPosition(), g_Radius, g_Color);
}

}  // namespace furrow
