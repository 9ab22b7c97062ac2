#pragma once

#include <glm/glm.hpp>

#include "core/Gizmos.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

// A marker for level designers: a solid sphere in the debug overlay at the object's local
// position taken as world coordinates.
class DrawGizmos : public Component, public IDrawsGizmos {
public:
    FURROW_FIELDS(DrawGizmos);
    FURROW_FIELD(glm::vec4, g_Color){1.0f};
    FURROW_FIELD(float, g_Radius) = 1.0f;  // metres

    void OnDrawGizmos(GizmoDraw& draw) const override;
};

}  // namespace furrow
