#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/render/Texture.h"

namespace furrow {

// Surface look of a mesh. Shared by every renderer that names the same file unless a renderer
// asks for an own instance.
struct Material {
    FURROW_FIELDS(Material);
    static constexpr bool kIsRecord = true;

    FURROW_FIELD(glm::vec4, color){1.0f};  // multiplies the texture; alpha 0..1 (below 1: blended)
    FURROW_FIELD(Asset<Texture>, mainTexture);  // null: plain colour
    FURROW_FIELD(bool, unlit) = false;          // ignores lights and shadows (still fogged)
    FURROW_FIELD(glm::vec2, tiling){1.0f};      // texture repeats across the mesh's UV range
};

void RegisterMaterialTypes();

}  // namespace furrow
