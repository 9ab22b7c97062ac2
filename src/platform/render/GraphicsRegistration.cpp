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
    RegisterType<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("clearColor", &Camera::clearColor)
        .Field("clearMode", &Camera::clearMode)
        .Field("depth", &Camera::depth)
        .Field("viewport", &Camera::viewport)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
    RegisterType<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh_)
        .Field("material", &MeshRenderer::material_)
        .Field("overrideColor", &MeshRenderer::overrideColor_)
        .Field("color", &MeshRenderer::color_)
        .Field("castShadows", &MeshRenderer::castShadows_)
        .Field("receiveShadows", &MeshRenderer::receiveShadows_);
    RegisterType<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows);
    RegisterType<RenderSettings>("RenderSettings")
        .Field("ambientColor", &RenderSettings::ambientColor)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd);
    RegisterType<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
    RegisterType<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("rate", &ParticleSystem::rate)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("speed", &ParticleSystem::speed)
        .Field("size", &ParticleSystem::size)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("color", &ParticleSystem::color)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("spread", &ParticleSystem::spread)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("seed", &ParticleSystem::seed)
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Clear", &ParticleSystem::Clear)
        .Op("Emit", &ParticleSystem::Emit);
}

void RegisterRenderLoaders(Assets& assets) {
    assets.RegisterLoader<Texture>(LoadTextureAsset);
    assets.RegisterParallelLoader<Texture>({".png", ".jpg", ".tga", ".texture.json"},
                                           LoadTextureFile);
    assets.RegisterLoader<Material>([](Assets& a, const std::string& relative,
                                       std::vector<std::string>& errors) -> std::shared_ptr<void> {
        auto m = std::make_shared<Material>();
        if (!a.ReadRecordFile(relative, typeid(Material), m.get(), errors)) return nullptr;
        return m;
    });
}

}  // namespace furrow
