#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/render/GraphicsComponent.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace furrow {

// Draws a primitive mesh with a material at its object's transform. Renderers that share a
// mesh and a material are drawn together in one instanced draw. A composite model is a tree
// of objects with one of these each.
class MeshRenderer : public GraphicsComponent {
public:
    MeshRenderer() : GraphicsComponent(Kind::MeshRenderer) {}

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Asset<Material> material;    // shared by default; null: plain white
    bool overrideColor = false;  // use `color` instead of the material's colour
    glm::vec4 color{1.0f};
    bool castShadows = true;
    bool receiveShadows = true;

    // The material as drawn (the own instance once there is one); null when none is set.
    Material* SharedMaterial() const { return material.Get(); }
    void SetMaterial(Asset<Material> shared);
    // An own copy of the material, made on the first call; later changes to it touch this
    // renderer only (and stop it from batching with the shared material's users).
    Material* MaterialInstance();
    bool HasMaterialInstance() const { return ownMaterial_; }
    // Sets the colour override.
    void SetColor(const glm::vec4& c);
    // Metres around the object's origin, scale included.
    float BoundingRadius() const;

private:
    bool ownMaterial_ = false;
};

}  // namespace furrow
