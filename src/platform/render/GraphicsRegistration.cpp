// The render components' and assets' registration.

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"

namespace furrow {

// The enum lists below are written out by hand, so an enumerator added to PrimitiveMesh, ClearMode
// or Light::Type needs its own name and value pair here.
void RegisterRenderTypes() {
    RegisterTextureTypes();
    RegisterMaterialTypes();
    RegisterEnum<PrimitiveMesh>({{"Box", PrimitiveMesh::Box},
                                 {"Cylinder", PrimitiveMesh::Cylinder},
                                 {"Sphere", PrimitiveMesh::Sphere},
                                 {"Capsule", PrimitiveMesh::Capsule},
                                 {"Cone", PrimitiveMesh::Cone},
                                 {"Plane", PrimitiveMesh::Plane}});
    RegisterEnum<ClearMode>({{"Color", ClearMode::Color},
                             {"DepthOnly", ClearMode::DepthOnly},
                             {"Nothing", ClearMode::Nothing}});
    RegisterEnum<Light::Type>({{"Directional", Light::Type::Directional}});
    RegisterType<Camera>("Camera");
    RegisterType<MeshRenderer>("MeshRenderer");
    RegisterType<Light>("Light");
    RegisterType<RenderSettings>("RenderSettings");
    RegisterType<LineRenderer>("LineRenderer");
    // The four operations are bound by string to member pointers: renaming a method stops this
    // from compiling, but the string beside it has to be changed by hand.
    RegisterType<ParticleSystem>("ParticleSystem")
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Clear", &ParticleSystem::Clear)
        .Op("Emit", &ParticleSystem::Emit);
}

// Texture is registered twice, once with a general loader and once with a parallel one tied to a
// list of file endings; Material has the general kind only.
void RegisterRenderLoaders(Assets& assets) {
    assets.RegisterLoader<Texture>(LoadTextureAsset);
    assets.RegisterParallelLoader<Texture>({".png", ".jpg", ".tga", ".texture.json"},
                                           LoadTextureFile);
    // The result is type-erased, yet the shared_ptr made here still destroys a real Material. A
    // failed read returns null, with the reasons left to ReadRecordFile to put in errors.
    assets.RegisterLoader<Material>([](Assets& a, const std::string& relative,
                                       std::vector<std::string>& errors) -> std::shared_ptr<void> {
        auto m = std::make_shared<Material>();
        // The typeid describes the object behind the pointer, so the two must change together.
        if (!a.ReadRecordFile(relative, typeid(Material), m.get(), errors)) return nullptr;
        return m;
    });
}

}  // namespace furrow
