/*
 * Registers the material type and its four fields with reflection, tying each member to a text
 * name.
 */
#include "platform/render/Material.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterMaterialTypes() {
    RegisterType<Material>("Material")
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("unlit", &Material::unlit)
        .Field("tiling", &Material::tiling);
}

}  // namespace furrow
