#include "platform/render/Texture.h"

#include "platform/engine/Reflection.h"
#include "platform/render/Material.h"

namespace furrow {

void RegisterTextureTypes() {
    RegisterEnum<Texture::Kind>({{"Image", Texture::Kind::Image},
                                 {"Solid", Texture::Kind::Solid},
                                 {"Stripes", Texture::Kind::Stripes},
                                 {"Checker", Texture::Kind::Checker},
                                 {"Noise", Texture::Kind::Noise},
                                 {"Gradient", Texture::Kind::Gradient}});
    RegisterType<Texture>("Texture")
        .Field("kind", &Texture::kind)
        .Field("image", &Texture::image)
        .Field("width", &Texture::width)
        .Field("height", &Texture::height)
        .Field("colorA", &Texture::colorA)
        .Field("colorB", &Texture::colorB)
        .Field("scale", &Texture::scale)
        .Field("seed", &Texture::seed);
}

void RegisterMaterialTypes() {
    RegisterType<Material>("Material")
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("unlit", &Material::unlit);
}

}  // namespace furrow
