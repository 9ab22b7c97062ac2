// Graphics: the lists of enabled render components, and which renderers stand still.

#include <algorithm>
#include <type_traits>

#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/GraphicsDetail.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace furrow {
namespace {

const Material& DefaultMaterial() {
    static const Material m;
    return m;
}

}  // namespace

// The list of the component's kind, and the component as that kind's type.
template <class Fn>
void Graphics::WithListOf(GraphicsComponent& c, Fn&& fn) {
    using K = GraphicsComponent::Kind;
    switch (c.kind_) {
        case K::MeshRenderer:
            return fn(renderers_, static_cast<MeshRenderer*>(&c));
        case K::Camera:
            return fn(cameras_, static_cast<Camera*>(&c));
        case K::Light:
            return fn(lights_, static_cast<Light*>(&c));
        case K::RenderSettings:
            return fn(settings_, static_cast<RenderSettings*>(&c));
        case K::LineRenderer:
            return fn(lines_, static_cast<LineRenderer*>(&c));
        case K::ParticleSystem:
            return fn(particles_, static_cast<ParticleSystem*>(&c));
    }
}

void Graphics::Add(GraphicsComponent& c) {
    WithListOf(c, [](auto& list, auto* t) {
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(t)>, MeshRenderer>) {
            if (t->staticSlot_ >= 0) return;  // drawn from the static scene
            t->fresh_ = true;
        }
        list.Add(t);
    });
}

void Graphics::Remove(GraphicsComponent& c) {
    WithListOf(c, [this](auto& list, auto* t) {
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(t)>, MeshRenderer>) {
            if (t->staticSlot_ >= 0) {
                // The object stays watched: a switched-off field costs no look at every
                // object's components, and a move of one that is off is skipped when taken.
                statics_.Remove(*t);
                return;
            }
        }
        list.Remove(t);
    });
}

void Graphics::Restyle(MeshRenderer* r) {
    if (r->staticSlot_ >= 0 && !statics_.Restyled(*r)) DrawAsItIs(r);
}

void GraphicsComponent::OnEnabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Add(*this);
}

void GraphicsComponent::OnDisabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Remove(*this);
}

// ---------------------------------------------------------------- still and moving

namespace {
// Frames a moving renderer must stand still for before it is kept again.
constexpr std::uint16_t kStillFrames = 60;
}  // namespace

bool Graphics::Keep(MeshRenderer* r) {
    if (watch_ < 0 || !statics_.Add(*r)) return false;
    renderers_.Remove(r);
    r->GetObject().SetTransformWatch(watch_, true);
    return true;
}

// For one the static scene has let go of.
void Graphics::DrawAsItIs(MeshRenderer* r) {
    r->fresh_ = false;
    r->stillFrames_ = 0;
    r->lastModel_ = r->GetObject().LocalToWorld();
    renderers_.Add(r);
    Unwatch(*r);
}

void Graphics::Unwatch(const MeshRenderer& r) {
    Object& o = r.GetObject();
    for (const auto& c : o.Components())
        if (auto* other = dynamic_cast<const MeshRenderer*>(c.get());
            other && other->staticSlot_ >= 0)
            return;
    o.SetTransformWatch(watch_, false);
}

// The one walk over the renderers drawn as they are: hands what stood still to the static
// scene, takes back what keeps moving, and notes what the passes need of the rest.
void Graphics::SortRenderers() {
    Scratch& sc = *scratch_;
    sc.moving.clear();
    sc.looks.clear();
    // Looks of materials long gone pile up over scene loads; start again now and then.
    if (sc.lookOf.size() > 1024) sc.lookOf.clear();
    ++sc.frame;
    if (watch_ >= 0 && world_) {
        world_->TakeTransformChanges(watch_, moved_);
        for (const Ref<Object>& ref : moved_) {
            Object* o = ref.Get();
            if (!o) continue;
            o->LocalToWorld();  // read, so its ancestors' moves reach us again
            for (const auto& c : o->Components())
                if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->staticSlot_ >= 0)
                    if (!statics_.Moved(*r)) DrawAsItIs(r);
        }
    }
    // Renderers handed back on the way join the end of the list and are walked too.
    for (std::size_t i = 0; i < renderers_.items.size(); ++i) {
        MeshRenderer* r = renderers_.items[i];
        if (!r) continue;
        const glm::mat4& model = r->GetObject().LocalToWorld();
        if (watch_ >= 0) {
            if (r->fresh_) {
                r->fresh_ = false;
                if (Keep(r)) continue;
                r->stillFrames_ = 0;
                r->lastModel_ = model;
            } else if (model == r->lastModel_) {
                if (r->stillFrames_ < kStillFrames) ++r->stillFrames_;
                if (r->stillFrames_ >= kStillFrames && Keep(r)) continue;
            } else {
                r->stillFrames_ = 0;
                r->lastModel_ = model;
            }
        }
        Note(*r, model);
    }
    if (watch_ >= 0) {
        left_.clear();
        statics_.Prepare(frame_, left_);
        for (MeshRenderer* r : left_) {
            DrawAsItIs(r);
            Note(*r, r->lastModel_);
        }
    }
    renderers_.Compact();
}

void Graphics::Note(const MeshRenderer& r, const glm::mat4& model) {
    Scratch& sc = *scratch_;
    const Material& m = r.material_ ? *r.material_ : DefaultMaterial();
    const glm::vec4 color = r.overrideColor_ ? r.color_ : m.color;
    const graphics_detail::BatchKey key{r.material_.Get(), static_cast<int>(r.mesh_),
                                        color.a < 0.999f, r.receiveShadows_ && !m.unlit};
    Scratch::LookSlot& slot = sc.lookOf[key];
    if (slot.frame != sc.frame) {
        slot = {sc.frame, static_cast<std::uint32_t>(sc.looks.size())};
        Scratch::Look look;
        look.batch.mesh = r.mesh_;
        look.batch.texture = m.mainTexture.ptr;
        look.batch.tiling = m.tiling;
        look.batch.unlit = m.unlit;
        look.batch.receiveShadows = key.receive;
        look.transparent = key.transparent;
        sc.looks.push_back(std::move(look));
    }
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    const Material* shared = r.material_.Get();
    sc.moving.push_back(
        {model, color, PrimitiveMeshData(r.mesh_).boundingRadius * scale, slot.look,
         r.castShadows_ && !(shared && (shared->unlit || shared->color.a < 0.999f))});
}

}  // namespace furrow
