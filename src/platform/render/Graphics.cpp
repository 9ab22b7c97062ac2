/*
 * Runs the renderer's life in a world: it collects the components already enabled on attaching,
 * then once a frame builds a picture and decides whether the device has to draw it. Present
 * applies pending quality changes first, builds the frame, and with unchanged pictures kept
 * compares it to a record of the last one drawn. Draw is the one place that hands the frame to the
 * device and refreshes that record, and DrawKept can still call it later in the same frame. Debug
 * shapes gather between frames and are emptied by each Present.
 */
#include "platform/render/Graphics.h"

#include "platform/engine/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDetail.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace furrow {

Graphics::Graphics(std::unique_ptr<RenderDevice> device, int qualityLevel)
    : device_(std::move(device)), scratch_(std::make_unique<Scratch>()) {
    // qualityDirty_ starts out true, so the first Present passes the settings to the device before
    // any frame is built.
    SetQualityLevel(qualityLevel);
}

Graphics::~Graphics() {
    // Components that outlive us (a world torn down in another order) must not call back.
    auto forget = [](auto& list) {
        // Slots marked as removed are null until the list is compacted, so they are skipped here.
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

glm::ivec2 Graphics::ScreenSize() const {
    // At least 1 x 1, so the aspect ratios computed from it never divide by zero, even for a
    // window with no area.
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
    // Components enabled before this system existed had no list to enter. Add ignores one that
    // already has a slot, so none is listed twice.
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

void Graphics::Present(World&) {
    // A turned or resized screen fits the budget anew.
    if (pixelBudget_ > 0 && device_->DrawableSize() != budgetedSize_) {
        // budgetedSize_ starts at 0 x 0, so a budget also takes effect on the first Present with a
        // real screen.
        budgetedSize_ = device_->DrawableSize();
        qualityDirty_ = true;
    }
    if (qualityDirty_) {
        // A copy, since Quality() refers to the level's shared settings; the chosen sample count
        // and the budgeted scale replace the level's own only in what the device gets.
        QualitySettings q = Quality();
        q.antiAliasing = AntiAliasing();
        q.renderScale = RenderScale();
        device_->ApplyQuality(q);
        qualityDirty_ = false;
        for (PassHistory& h : history_) h.keptShadows = false;  // the device's maps are new
        redraw_ = true;
    }
    // Quality is applied above even while covered, but no frame is built: frame_ and the pass
    // history stay as they were, and debug shapes are dropped.
    if (covered_) {
        drew_ = false;
        debug_.clear();
        return;
    }
    BuildFrame();
    // Any debug shape forces a draw. The frame after it is drawn too, since its sprites no longer
    // match the history, and so the shape disappears.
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
    // drew_ stops a second draw of the same frame; frame_ still holds what the last Present built.
    if (covered_ || drew_) return;
    Draw();
    drew_ = true;
}

void Graphics::Draw() {
    stats_ = device_->Render(frame_);
    ++framesDrawn_;
    redraw_ = false;
    if (!keepUnchanged_) return;
    // Instances and sprites are left out because PassHistory holds their bytes already. Anything
    // new in CameraPass that alters the picture has to be copied here and compared in
    // LikeLastDrawn.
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
    // Buffer writes and releases live only in this frame, so a frame that has some must reach the
    // device; skipping it would lose them.
    if (!frame_.writes.empty() || !frame_.released.empty()) return false;
    if (device_->DrawableSize() != shown_.size || !(frame_.lighting == shown_.lighting))
        return false;
    if (frame_.cameraCount != shown_.passes.size()) return false;
    for (std::size_t i = 0; i < frame_.cameraCount; ++i) {
        const CameraPass& a = frame_.cameras[i];
        const CameraPass& b = shown_.passes[i];
        // These flags compare with the last frame built, which serves as the last one drawn
        // because a frame with different bytes is not skipped.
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

Graphics::Memory Graphics::MemoryUse() const {
    // Capacity is counted rather than size, since that is what the vectors hold. Before Attached
    // there is no world, and textures count as 0.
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
