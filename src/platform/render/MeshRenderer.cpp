#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

void MeshRenderer::SetMaterial(Asset<Material> shared) {
    material = std::move(shared);
    ownMaterial_ = false;
}

Material* MeshRenderer::MaterialInstance() {
    if (!ownMaterial_) {
        auto copy = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
        material = Asset<Material>{std::move(copy), material.path};
        ownMaterial_ = true;
    }
    return material.Get();
}

void MeshRenderer::SetColor(const glm::vec4& c) {
    overrideColor = true;
    color = c;
}

float MeshRenderer::BoundingRadius() const {
    const glm::mat4& m = GetObject().LocalToWorld();
    const float scale = std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    return PrimitiveMeshData(mesh).boundingRadius * scale;
}

}  // namespace furrow
