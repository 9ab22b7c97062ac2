#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/render/GraphicsComponent.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace furrow {

// Draws a primitive mesh with a material at its object's transform. Renderers that share a
// mesh and a material are drawn together in one instanced draw. A composite model is a tree
// of objects with one of these each.
//
// The renderer keeps what stands still on the graphics device and sends only what changes, so
// the look is changed through the setters below (which tell it), never behind its back; a
// shared material's own fields may change at any time.
class MeshRenderer : public GraphicsComponent {
public:
    FURROW_FIELDS(MeshRenderer);
    MeshRenderer() : GraphicsComponent(Kind::MeshRenderer) {}

    // ---- the look; scene files set the fields "mesh", "material", "overrideColor", "color",
    // "castShadows" and "receiveShadows"
    PrimitiveMesh Mesh() const { return mesh_; }  // default Box
    void SetMesh(PrimitiveMesh mesh);
    // The material as drawn (the own instance once there is one); null: plain white.
    Material* SharedMaterial() const { return material_.Get(); }
    const Asset<Material>& MaterialAsset() const { return material_; }
    void SetMaterial(Asset<Material> shared);
    // An own copy of the material, made on the first call; later changes to it touch this
    // renderer only (and stop it from batching with the shared material's users).
    Material* MaterialInstance();
    bool HasMaterialInstance() const { return ownMaterial_; }
    // The colour drawn instead of the material's, while OverridesColor (default off, white).
    bool OverridesColor() const { return overrideColor_; }
    const glm::vec4& Color() const { return color_; }
    // Sets the colour and turns the override on.
    void SetColor(const glm::vec4& c);
    void SetOverrideColor(bool on);
    bool CastsShadows() const { return castShadows_; }  // default on
    void SetCastShadows(bool on);
    bool ReceivesShadows() const { return receiveShadows_; }  // default on
    void SetReceiveShadows(bool on);

    // Metres around the object's origin, scale included.
    float BoundingRadius() const;

private:
    friend class Graphics;
    friend class StaticScene;
    friend void RegisterRenderTypes();
    void Restyled();

    FURROW_FIELD_AS(PrimitiveMesh, mesh_, "mesh") = PrimitiveMesh::Box;
    FURROW_FIELD_AS(Asset<Material>, material_, "material");  // shared by default
    // Use color_ instead of the material's colour
    FURROW_FIELD_AS(bool, overrideColor_, "overrideColor") = false;
    FURROW_FIELD_AS(glm::vec4, color_, "color"){1.0f};
    FURROW_FIELD_AS(bool, castShadows_, "castShadows") = true;
    FURROW_FIELD_AS(bool, receiveShadows_, "receiveShadows") = true;
    bool ownMaterial_ = false;

    // The renderer's own bookkeeping.
    int staticSlot_ = -1;  // in the static scene
    bool fresh_ = false;   // enabled since the last frame
    std::uint16_t stillFrames_ = 0;
    glm::mat4 lastModel_{0.0f};
};

}  // namespace furrow
