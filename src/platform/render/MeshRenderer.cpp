/*
 * Changes a mesh renderer's look: a setter stores its value, then Restyled passes the renderer on
 * to Graphics. Setters of plain values return early when nothing would change, while SetMaterial
 * restyles every time.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

void MeshRenderer::Restyled() {
    if (!InGraphicsList() && staticSlot_ < 0) return;
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Restyle(this);
}

void MeshRenderer::SetMesh(PrimitiveMesh mesh) {
    if (mesh == mesh_) return;
    mesh_ = mesh;
    Restyled();
}

void MeshRenderer::SetMaterial(Asset<Material> shared) {
    material_ = std::move(shared);
    // Drops the own instance, so the next MaterialInstance call copies the new shared material.
    ownMaterial_ = false;
    Restyled();
}

Material* MeshRenderer::MaterialInstance() {
    if (!ownMaterial_) {
        auto copy =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        material_ = Asset<Material>{std::move(copy), material_.path};
        ownMaterial_ = true;
        Restyled();
    }
    return material_.Get();
}

void MeshRenderer::SetColor(const glm::vec4& c) {
    // The same colour still counts as a change while the override is off.
    if (overrideColor_ && color_ == c) return;
    overrideColor_ = true;
    color_ = c;
    Restyled();
}

void MeshRenderer::SetOverrideColor(bool on) {
    if (on == overrideColor_) return;
    overrideColor_ = on;
    Restyled();
}

void MeshRenderer::SetCastShadows(bool on) {
    if (on == castShadows_) return;
    castShadows_ = on;
    Restyled();
}

void MeshRenderer::SetReceiveShadows(bool on) {
    if (on == receiveShadows_) return;
    receiveShadows_ = on;
    Restyled();
}

float MeshRenderer::BoundingRadius() const {
    const glm::mat4& m = GetObject().LocalToWorld();
    // The first three columns' lengths are the axis scales; the largest keeps the sphere big
    // enough under uneven scale. A box (radius about 0.87) scaled 1, 3, 2 gives about 2.6.
    const float scale = std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    return PrimitiveMeshData(mesh_).boundingRadius * scale;
}

}  // namespace furrow
