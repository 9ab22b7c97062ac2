#include "platform/render/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace furrow {
namespace {

const std::array<QualitySettings, Graphics::kQualityLevelCount> kLevels = {{
    {"Low", false, 0, 0.0f, 0, 0.75f, 1, false, false},
    {"Medium", true, 1024, 60.0f, 0, 1.0f, 2, true, true},
    {"High", true, 2048, 80.0f, 4, 1.0f, 3, true, true},
}};

// Batches share a mesh and a material (and whether they blend and receive shadows).
struct BatchKey {
    const Material* material;
    int mesh;
    bool transparent;
    bool receive;
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const {
        return std::hash<const void*>()(k.material) ^
               (static_cast<std::size_t>(k.mesh) * 0x9e3779b97f4a7c15ull) ^
               (k.transparent ? 0x5bd1e995u : 0u) ^ (k.receive ? 0x27d4eb2du : 0u);
    }
};

const Material& DefaultMaterial() {
    static const Material m;
    return m;
}

glm::vec3 Rgb(const glm::vec4& c) {
    return glm::vec3(c);
}

// A stable sort of a few elements that needs no buffer (std::stable_sort allocates one).
template <class T, class Less>
void SortFew(std::vector<T>& v, Less less) {
    for (std::size_t i = 1; i < v.size(); ++i)
        for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Resizes a list cleared for the frame: past its room it takes half as much again, since
// after a clear a resize takes only what it is asked for, and a view that takes in one more
// each frame would reallocate every frame.
template <class T>
void ResizeWithRoom(std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() * 3 / 2));
    v.resize(n);
}

}  // namespace

// Per-frame working lists, kept between frames so a steady scene allocates nothing.
struct Graphics::Scratch {
    // A renderer drawn as it is this frame, as the one walk over them found it: the passes read
    // this, not the renderers.
    struct Moving {
        glm::mat4 model;
        glm::vec4 color;
        float radius;
        std::uint32_t look;  // in looks
        bool casts;
    };
    // What renderers alike in it share a batch with.
    struct Look {
        DrawBatch batch;  // its mesh and material, no instances
        bool transparent;
    };
    std::vector<Moving> moving;
    std::vector<Look> looks;
    // A look's index in looks, when its stamp is this frame's: kept across frames so a look
    // seen before costs no new entry.
    struct LookSlot {
        std::uint64_t frame = 0;
        std::uint32_t look = 0;
    };
    std::unordered_map<BatchKey, LookSlot, BatchKeyHash> lookOf;
    std::uint64_t frame = 0;

    struct Item {
        std::uint32_t batch;
        std::uint32_t moving;
    };
    std::vector<Item> items;
    std::vector<std::uint32_t> batchOfLook;  // for the pass being built; none: UINT32_MAX
    std::vector<DrawBatch> batches;
    std::vector<bool> transparent;
    std::vector<std::pair<int, const glm::mat4*>> casters;
    std::vector<Camera*> order;
};

void CameraPass::Clear() {
    instances.clear();
    opaque.clear();
    merged.clear();
    transparent.clear();
    shadows = false;
    staticShadows = StaticShadows::Draw;
    shadowInstances.clear();
    shadowBatches.clear();
    shadowMerged.clear();
    sprites.clear();
    instancesUnchanged = shadowInstancesUnchanged = spritesUnchanged = false;
}

FrameStats CountFrame(const RenderFrame& frame) {
    FrameStats s;
    for (const KeptBufferWrite& w : frame.writes) s.bytesSent += w.length;
    for (std::size_t c = 0; c < frame.cameraCount; ++c) {
        const CameraPass& pass = frame.cameras[c];
        auto add = [&](PrimitiveMesh mesh, std::uint32_t count, int detail = -1) {
            ++s.drawCalls;
            const MeshData& m = PrimitiveMeshData(mesh, detail < 0 ? frame.meshDetail : detail);
            s.triangles += static_cast<long long>(m.TriangleCount()) * count;
        };
        auto merged = [&](const MergedDraw& d) {
            ++s.drawCalls;
            s.triangles += d.count / 3;
        };
        for (const auto& b : pass.opaque) add(b.mesh, b.count, b.detail);
        for (const auto& d : pass.merged) merged(d);
        for (const auto& b : pass.transparent) add(b.mesh, b.count, b.detail);
        if (pass.shadows) {
            const bool statics = pass.staticShadows != StaticShadows::Reuse;
            for (const auto& b : pass.shadowBatches)
                if (statics || !b.buffer) add(b.mesh, b.count);
            if (statics)
                for (const auto& d : pass.shadowMerged) merged(d);
        }
        if (!pass.sprites.empty()) {
            ++s.drawCalls;
            s.triangles += static_cast<long long>(pass.sprites.size() / 3);
        }
        if (!pass.instancesUnchanged)
            s.bytesSent += static_cast<long long>(pass.instances.size() * sizeof(InstanceData));
        if (pass.shadows && !pass.shadowInstancesUnchanged)
            s.bytesSent +=
                static_cast<long long>(pass.shadowInstances.size() * sizeof(InstanceData));
        if (!pass.spritesUnchanged)
            s.bytesSent += static_cast<long long>(pass.sprites.size() * sizeof(SpriteVertex));
    }
    return s;
}

// ---------------------------------------------------------------- lists

template <class T>
void Graphics::List<T>::Add(T* t) {
    if (t->graphicsSlot_ >= 0) return;
    // Switching things on and off with no frame in between must not grow the list for ever.
    if (removed > 64 && removed * 2 > items.size()) Compact();
    t->graphicsSlot_ = static_cast<int>(items.size());
    items.push_back(t);
}

template <class T>
void Graphics::List<T>::Remove(T* t) {
    const int slot = t->graphicsSlot_;
    if (slot < 0 || slot >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(slot)] != t)
        return;
    items[static_cast<std::size_t>(slot)] = nullptr;
    t->graphicsSlot_ = -1;
    ++removed;
}

template <class T>
void Graphics::List<T>::Compact() {
    if (removed == 0) return;
    // Stable: the first light and the first settings are the ones that count.
    std::size_t out = 0;
    for (T* t : items)
        if (t) {
            t->graphicsSlot_ = static_cast<int>(out);
            items[out++] = t;
        }
    items.resize(out);
    removed = 0;
}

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

// ---------------------------------------------------------------- settings

const QualitySettings& Graphics::QualityLevelSettings(int level) {
    return kLevels[static_cast<std::size_t>(std::clamp(level, 0, kQualityLevelCount - 1))];
}

Graphics::Graphics(std::unique_ptr<RenderDevice> device, int qualityLevel)
    : device_(std::move(device)), scratch_(std::make_unique<Scratch>()) {
    SetQualityLevel(qualityLevel);
}

Graphics::~Graphics() {
    // Components that outlive us (a world torn down in another order) must not call back.
    auto forget = [](auto& list) {
        for (auto* t : list.items)
            if (t) t->graphicsSlot_ = -1;
    };
    forget(renderers_);
    forget(cameras_);
    forget(lights_);
    forget(settings_);
    forget(lines_);
    forget(particles_);
}

void Graphics::SetQualityLevel(int level) {
    if (level < 0 || level >= kQualityLevelCount) {
        Log::Warning("Graphics: quality level " + std::to_string(level) + " is outside 0.." +
                     std::to_string(kQualityLevelCount - 1) + "; keeping level " +
                     std::to_string(quality_));
        return;
    }
    if (level != quality_) {
        qualityDirty_ = true;
        antiAliasing_ = -1;
    }
    quality_ = level;
}

void Graphics::SetAntiAliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
        Log::Warning("Graphics: anti-aliasing of " + std::to_string(samples) +
                     " samples is not 0, 2, 4 or 8; keeping " + std::to_string(AntiAliasing()));
        return;
    }
    if (samples != AntiAliasing()) qualityDirty_ = true;
    antiAliasing_ = samples;
}

glm::ivec2 Graphics::ScreenSize() const {
    return glm::max(device_->DrawableSize(), glm::ivec2(1));
}

bool Graphics::Capture(const std::filesystem::path& png, std::string* error) {
    auto image = device_->ReadPixels();
    if (!image) {
        if (error) *error = "this renderer has no picture to capture (headless)";
        return false;
    }
    return WritePng(png, *image, error);
}

// ---------------------------------------------------------------- world

void Graphics::Attached(World& world) {
    world_ = &world;
    watch_ = world.AddTransformChannel();
    for (auto* r : world.FindAll<MeshRenderer>())
        if (r->IsActiveAndEnabled()) renderers_.Add(r);
    for (auto* c : world.FindAll<Camera>())
        if (c->IsActiveAndEnabled()) cameras_.Add(c);
    for (auto* l : world.FindAll<Light>())
        if (l->IsActiveAndEnabled()) lights_.Add(l);
    for (auto* s : world.FindAll<RenderSettings>())
        if (s->IsActiveAndEnabled()) settings_.Add(s);
    for (auto* l : world.FindAll<LineRenderer>())
        if (l->IsActiveAndEnabled()) lines_.Add(l);
    for (auto* p : world.FindAll<ParticleSystem>())
        if (p->IsActiveAndEnabled()) particles_.Add(p);
}

void Graphics::SetPixelBudget(long long pixels) {
    pixelBudget_ = std::max(0LL, pixels);
    qualityDirty_ = true;
}

float Graphics::RenderScale() const {
    const float own = Quality().renderScale;
    const glm::ivec2 size = device_->DrawableSize();
    const double pixels = static_cast<double>(size.x) * size.y;
    if (pixelBudget_ <= 0 || pixels <= 0.0) return own;
    const float fit = static_cast<float>(std::sqrt(static_cast<double>(pixelBudget_) / pixels));
    return std::clamp(std::min(own, fit), 0.25f, 1.0f);
}

void Graphics::Present(World&) {
    // A turned or resized screen fits the budget anew.
    if (pixelBudget_ > 0 && device_->DrawableSize() != budgetedSize_) {
        budgetedSize_ = device_->DrawableSize();
        qualityDirty_ = true;
    }
    if (qualityDirty_) {
        QualitySettings q = Quality();
        q.antiAliasing = AntiAliasing();
        q.renderScale = RenderScale();
        device_->ApplyQuality(q);
        qualityDirty_ = false;
        for (PassHistory& h : history_) h.keptShadows = false;  // the device's maps are new
        redraw_ = true;
    }
    if (covered_) {
        drew_ = false;
        debug_.clear();
        return;
    }
    BuildFrame();
    drew_ = !keepUnchanged_ || redraw_ || !debug_.empty() || !LikeLastDrawn();
    if (drew_)
        Draw();
    else
        stats_ = {};
    debug_.clear();
}

void Graphics::SetCovered(bool covered) {
    if (covered_ && !covered) redraw_ = true;  // the browser may have dropped the picture
    covered_ = covered;
}

void Graphics::DrawKept() {
    if (covered_ || drew_) return;
    Draw();
    drew_ = true;
}

void Graphics::Draw() {
    stats_ = device_->Render(frame_);
    ++framesDrawn_;
    redraw_ = false;
    if (!keepUnchanged_) return;
    shown_.size = device_->DrawableSize();
    shown_.lighting = frame_.lighting;
    shown_.passes.resize(frame_.cameraCount);
    for (std::size_t i = 0; i < frame_.cameraCount; ++i) {
        const CameraPass& from = frame_.cameras[i];
        CameraPass& to = shown_.passes[i];
        to.view = from.view;
        to.projection = from.projection;
        to.position = from.position;
        to.clearColor = from.clearColor;
        to.clear = from.clear;
        to.viewport = from.viewport;
        to.opaque = from.opaque;
        to.merged = from.merged;
        to.transparent = from.transparent;
        to.shadows = from.shadows;
        to.lightViewProjection = from.lightViewProjection;
        to.shadowBatches = from.shadowBatches;
        to.shadowMerged = from.shadowMerged;
    }
}

// The frame just built would draw what the last drawn one did: no buffer to write, the same
// passes with the same bytes (the history's flags), views and batches.
bool Graphics::LikeLastDrawn() const {
    if (!frame_.writes.empty() || !frame_.released.empty()) return false;
    if (device_->DrawableSize() != shown_.size || !(frame_.lighting == shown_.lighting))
        return false;
    if (frame_.cameraCount != shown_.passes.size()) return false;
    for (std::size_t i = 0; i < frame_.cameraCount; ++i) {
        const CameraPass& a = frame_.cameras[i];
        const CameraPass& b = shown_.passes[i];
        if (!a.instancesUnchanged || !a.shadowInstancesUnchanged || !a.spritesUnchanged)
            return false;
        if (a.view != b.view || a.projection != b.projection || a.position != b.position ||
            a.clearColor != b.clearColor || a.clear != b.clear || a.viewport != b.viewport ||
            a.shadows != b.shadows || a.lightViewProjection != b.lightViewProjection)
            return false;
        if (a.opaque != b.opaque || a.merged != b.merged || a.transparent != b.transparent ||
            a.shadowBatches != b.shadowBatches || a.shadowMerged != b.shadowMerged)
            return false;
    }
    return true;
}

void Graphics::DebugLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) {
    debug_.push_back({a, b, color, false});
}

void Graphics::DebugDisc(const glm::vec3& centre, float radius, const glm::vec4& color) {
    debug_.push_back({centre, glm::vec3(radius, 0.0f, 0.0f), color, true});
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
    const BatchKey key{r.material_.Get(), static_cast<int>(r.mesh_), color.a < 0.999f,
                       r.receiveShadows_ && !m.unlit};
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

// ---------------------------------------------------------------- frame

void Graphics::BuildFrame() {
    renderers_.Compact();
    cameras_.Compact();
    lights_.Compact();
    settings_.Compact();
    lines_.Compact();
    particles_.Compact();
    frame_.writes.clear();
    frame_.released.clear();
    frame_.meshDetail = Quality().meshDetail;
    SortRenderers();
    LightingData& L = frame_.lighting;
    L = LightingData{};
    if (!settings_.items.empty()) {
        const RenderSettings& s = *settings_.items.front();
        L.ambient = Rgb(s.ambientColor);
        L.fog = s.fog && s.fogEnd > s.fogStart;
        L.fogColor = Rgb(s.fogColor);
        L.fogStart = s.fogStart;
        L.fogEnd = s.fogEnd;
    }
    if (!lights_.items.empty()) {
        const Light& light = *lights_.items.front();
        L.toLight = -glm::normalize(light.GetObject().Forward());
        L.lightColor = Rgb(light.color) * std::clamp(light.intensity, 0.0f, 8.0f);
    }

    std::vector<Camera*>& order = scratch_->order;
    order.assign(cameras_.items.begin(), cameras_.items.end());
    SortFew(order, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // A camera that clears the whole screen hides everything drawn before it: the cameras
    // before the last such one are not drawn at all.
    const auto coversAndClears = [](const Camera* c) {
        const glm::vec4& v = c->viewport;
        return c->clearMode == ClearMode::Color && v.x <= 0.0f && v.y <= 0.0f &&
               v.x + v.z >= 1.0f && v.y + v.w >= 1.0f;
    };
    const auto last = std::find_if(order.rbegin(), order.rend(), coversAndClears);
    if (last != order.rend()) order.erase(order.begin(), std::prev(last.base()));
    if (frame_.cameras.size() < order.size()) frame_.cameras.resize(order.size());
    if (history_.size() < order.size()) history_.resize(order.size());
    frame_.cameraCount = order.size();
    bool shadowed = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        CameraPass& pass = frame_.cameras[i];
        BuildPass(*order[i], pass);
        // What a pass sends every frame is sent only when it is not what it was.
        auto same = [](const auto& now, auto& before) {
            using T = typename std::decay_t<decltype(now)>::value_type;
            if (now.size() == before.size() &&
                (now.empty() ||
                 std::memcmp(now.data(), before.data(), now.size() * sizeof(T)) == 0))
                return true;
            ResizeWithRoom(before, now.size());
            std::copy(now.begin(), now.end(), before.begin());
            return false;
        };
        PassHistory& h = history_[i];
        // The first pass with shadows may keep what stands still in a map of its own.
        if (pass.shadows && !shadowed) {
            shadowed = true;
            const bool still = h.keptShadows && pass.lightViewProjection == h.lightViewProjection &&
                               statics_.CasterRevision() == h.casterRevision;
            h.stillShadowFrames = still ? std::min(h.stillShadowFrames + 1, 2) : 0;
            pass.staticShadows = h.stillShadowFrames == 0   ? StaticShadows::Draw
                                 : h.stillShadowFrames == 1 ? StaticShadows::Keep
                                                            : StaticShadows::Reuse;
            h.keptShadows = true;
            h.lightViewProjection = pass.lightViewProjection;
            h.casterRevision = statics_.CasterRevision();
        } else {
            h.keptShadows = false;
        }
        pass.instancesUnchanged = same(pass.instances, h.instances);
        pass.shadowInstancesUnchanged = same(pass.shadowInstances, h.shadowInstances);
        pass.spritesUnchanged = same(pass.sprites, h.sprites);
    }
}

void Graphics::BuildPass(const Camera& camera, CameraPass& pass) {
    pass.Clear();
    const glm::vec2 screen(ScreenSize());
    const float aspect = (screen.x * std::max(camera.viewport.z, 1e-4f)) /
                         (screen.y * std::max(camera.viewport.w, 1e-4f));
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix(aspect);
    pass.position = camera.GetObject().Position();
    pass.clearColor = camera.clearColor;
    pass.clear = camera.clearMode;
    pass.viewport = glm::clamp(camera.viewport, 0.0f, 1.0f);

    const Frustum frustum(pass.projection * pass.view);
    Scratch& sc = *scratch_;
    sc.items.clear();
    sc.batches.clear();
    sc.transparent.clear();
    sc.batchOfLook.assign(sc.looks.size(), UINT32_MAX);
    for (std::uint32_t i = 0; i < sc.moving.size(); ++i) {
        const Scratch::Moving& mv = sc.moving[i];
        if (!frustum.Sees(glm::vec3(mv.model[3]), mv.radius)) continue;
        std::uint32_t& batch = sc.batchOfLook[mv.look];
        if (batch == UINT32_MAX) {
            batch = static_cast<std::uint32_t>(sc.batches.size());
            sc.batches.push_back(sc.looks[mv.look].batch);
            sc.transparent.push_back(sc.looks[mv.look].transparent);
        }
        ++sc.batches[batch].count;
        sc.items.push_back({batch, i});
    }
    // Lay each batch's instances out contiguously.
    std::uint32_t offset = 0;
    for (auto& b : sc.batches) {
        b.first = offset;
        offset += b.count;
        b.count = 0;
    }
    ResizeWithRoom(pass.instances, sc.items.size());
    for (const auto& item : sc.items) {
        DrawBatch& b = sc.batches[item.batch];
        const Scratch::Moving& mv = sc.moving[item.moving];
        pass.instances[b.first + b.count++] = {mv.model, mv.color};
    }
    for (std::size_t i = 0; i < sc.batches.size(); ++i)
        (sc.transparent[i] ? pass.transparent : pass.opaque).push_back(sc.batches[i]);
    statics_.AddDraws(frustum, pass.position, pass);
    auto distance = [&](const DrawBatch& b) {
        return glm::length(glm::vec3(pass.instances[b.first].model[3]) - pass.position);
    };
    SortFew(pass.transparent,
            [&](const DrawBatch& a, const DrawBatch& b) { return distance(a) > distance(b); });

    BuildShadows(camera, pass);
    BuildSprites(camera, pass);
}

void Graphics::BuildShadows(const Camera& camera, CameraPass& pass) {
    const QualitySettings& q = Quality();
    if (!q.shadows || lights_.items.empty() || !lights_.items.front()->shadows ||
        frame_.lighting.lightColor == glm::vec3(0.0f))
        return;
    // A sphere around the part of the view that gets shadows, from the slice's corners.
    const float reach = std::min(q.shadowDistance, camera.farClip);
    const glm::vec2 screen(ScreenSize());
    const float aspect = (screen.x * std::max(camera.viewport.z, 1e-4f)) /
                         (screen.y * std::max(camera.viewport.w, 1e-4f));
    glm::mat4 proj;
    if (camera.orthographic) {
        const float h = camera.orthographicSize;
        proj = glm::ortho(-h * aspect, h * aspect, -h, h, camera.nearClip, reach);
    } else {
        proj = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect,
                                std::max(camera.nearClip, 1e-3f), std::max(reach, 0.1f));
    }
    const glm::mat4 toWorld = glm::inverse(proj * pass.view);
    glm::vec3 corners[8];
    glm::vec3 centre(0.0f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p =
            toWorld * glm::vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1.0f);
        corners[i] = glm::vec3(p) / p.w;
        centre += corners[i] / 8.0f;
    }
    float radius = 0.0f;
    for (const auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    radius = std::ceil(radius);

    // The light looks along its rays; the same mirrored eye space as the cameras'.
    const glm::vec3 along = -frame_.lighting.toLight;
    const glm::vec3 up = std::abs(along.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 rotation = glm::mat4_cast(glm::quatLookAtLH(along, up));
    // The map moves in steps of an eighth of its reach, a whole number of texels, and reaches
    // a step further: it stays put while the camera moves within a step, so the shadows of
    // what stands still can be kept, and its edges do not crawl.
    // With k texels a step on a map of S texels: step = 2kr / (S - 2k) for the reach r, and a
    // texel is 2(r + step) / S.
    const float size = static_cast<float>(std::max(q.shadowMapSize, 64));
    const float k = std::max(1.0f, std::round(size / 18.0f));
    const float step = 2.0f * k * radius / (size - 2.0f * k);
    radius += step;
    glm::vec3 local = glm::vec3(glm::transpose(rotation) * glm::vec4(centre, 1.0f));
    local = glm::floor(local / step) * step;
    centre = glm::vec3(rotation * glm::vec4(local, 1.0f));
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), centre) * rotation;
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
    constexpr float kCasterReach = 150.0f;  // metres toward the light that still cast
    const glm::mat4 ortho =
        glm::ortho(-radius, radius, -radius, radius, -radius - kCasterReach, radius);
    pass.lightViewProjection = ortho * view;
    pass.shadows = true;

    const Frustum frustum(pass.lightViewProjection);
    std::array<std::uint32_t, kPrimitiveMeshCount> counts{};
    auto& casters = scratch_->casters;
    casters.clear();
    for (const Scratch::Moving& mv : scratch_->moving) {
        if (!mv.casts || !frustum.Sees(glm::vec3(mv.model[3]), mv.radius)) continue;
        const auto mesh = static_cast<int>(scratch_->looks[mv.look].batch.mesh);
        casters.emplace_back(mesh, &mv.model);
        ++counts[static_cast<std::size_t>(mesh)];
    }
    std::array<std::uint32_t, kPrimitiveMeshCount> at{};
    std::uint32_t offset = 0;
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        at[static_cast<std::size_t>(m)] = offset;
        if (counts[static_cast<std::size_t>(m)])
            pass.shadowBatches.push_back({.mesh = static_cast<PrimitiveMesh>(m),
                                          .first = offset,
                                          .count = counts[static_cast<std::size_t>(m)]});
        offset += counts[static_cast<std::size_t>(m)];
    }
    ResizeWithRoom(pass.shadowInstances, casters.size());
    for (const auto& [mesh, model] : casters)
        pass.shadowInstances[at[static_cast<std::size_t>(mesh)]++].model = *model;
    statics_.AddShadowDraws(frustum, pass);
}

void Graphics::BuildSprites(const Camera& camera, CameraPass& pass) {
    const Object& eye = camera.GetObject();
    const glm::vec3 right = eye.Right(), up = eye.Up();
    auto quad = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                    const glm::vec4& ca, const glm::vec4& cb, bool round) {
        const glm::vec2 uv0 = round ? glm::vec2(0, 0) : glm::vec2(0.5f);
        const glm::vec2 uv1 = round ? glm::vec2(1, 0) : glm::vec2(0.5f);
        const glm::vec2 uv2 = round ? glm::vec2(1, 1) : glm::vec2(0.5f);
        const glm::vec2 uv3 = round ? glm::vec2(0, 1) : glm::vec2(0.5f);
        pass.sprites.insert(
            pass.sprites.end(),
            {{a, uv0, ca}, {b, uv1, ca}, {c, uv2, cb}, {a, uv0, ca}, {c, uv2, cb}, {d, uv3, cb}});
    };
    for (LineRenderer* line : lines_.items) {
        const int n = line->PositionCount();
        const int segments = line->loop && n > 2 ? n : n - 1;
        const float half = std::max(line->width, 0.0f) * 0.5f;
        for (int i = 0; i < segments; ++i) {
            const glm::vec3 a = line->WorldPosition(i), b = line->WorldPosition((i + 1) % n);
            const glm::vec3 toEye = pass.position - (a + b) * 0.5f;
            glm::vec3 side = glm::cross(b - a, toEye);
            const float len = glm::length(side);
            if (len < 1e-6f) continue;
            side *= half / len;
            quad(a - side, a + side, b + side, b - side, line->color, line->color, false);
        }
    }
    // Debug lines keep about two pixels at any distance and sit a little toward the eye, so
    // that shapes on the ground stay visible.
    for (const DebugShape& d : debug_) {
        if (d.disc) {
            const glm::vec3 r = right * d.b.x, u = up * d.b.x;
            quad(d.a - r - u, d.a + r - u, d.a + r + u, d.a - r + u, d.color, d.color, true);
            continue;
        }
        const glm::vec3 mid = (d.a + d.b) * 0.5f;
        const glm::vec3 toEye = pass.position - mid;
        glm::vec3 side = glm::cross(d.b - d.a, toEye);
        const float len = glm::length(side);
        if (len < 1e-6f) continue;
        const float distance = glm::length(toEye);
        side *= 0.0015f * distance / len;
        const glm::vec3 lift = toEye * (0.01f);
        quad(d.a + lift - side, d.a + lift + side, d.b + lift + side, d.b + lift - side, d.color,
             d.color, false);
    }
    for (ParticleSystem* ps : particles_.items) {
        for (const auto& p : ps->Particles()) {
            const float h = ps->SizeOf(p) * 0.5f;
            const glm::vec4 c = ps->ColorOf(p);
            const glm::vec3 r = right * h, u = up * h;
            quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c,
                 c, true);
        }
    }
}

// ---------------------------------------------------------------- registration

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
    RegisterType<ParticleSystem>("ParticleSystem")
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

Graphics::Memory Graphics::MemoryUse() const {
    Memory m;
    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
        const MeshData& mesh = PrimitiveMeshData(static_cast<PrimitiveMesh>(i));
        m.meshBytes += mesh.vertices.capacity() * sizeof(MeshVertex) +
                       mesh.indices.capacity() * sizeof(std::uint16_t);
    }
    m.meshBytes += statics_.MemoryBytes();
    if (world_)
        world_->GetAssets().ForEachLoaded<Texture>(
            [&m](const Texture& t) { m.textureBytes += t.pixels.capacity(); });
    return m;
}

}  // namespace furrow
