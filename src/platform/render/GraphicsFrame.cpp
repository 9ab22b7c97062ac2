// Graphics: building each frame's camera passes, their shadows and sprites.

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Graphics.h"
#include "platform/render/GraphicsDetail.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace furrow {
namespace {

glm::vec3 Rgb(const glm::vec4& c) {
    return glm::vec3(c);
}

// A stable sort of a few elements that needs no buffer (std::stable_sort allocates one).
template <class T, class Less>
void SortFew(std::vector<T>& v, Less less) {
    // Insertion sort: swapping only on a strict less keeps equals in their order, so cameras of
    // equal depth render in the order they were enabled. The cost grows with the square of the
    // length, hence only for short lists.
    for (std::size_t i = 1; i < v.size(); ++i)
        for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Resizes a list cleared for the frame: past its room it takes half as much again, since
// after a clear a resize takes only what it is asked for, and a view that takes in one more
// each frame would reallocate every frame.
template <class T>
void ResizeWithRoom(std::vector<T>& v, std::size_t n) {
    // With room for 100 elements, a request for 101 reserves 150, so the next 49 single steps need
    // no allocation.
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() * 3 / 2));
    v.resize(n);
}

}  // namespace

// Empties the lists but keeps their room, so a steady view allocates nothing. The view,
// projection, position and clear settings are not reset, as BuildPass overwrites them right after.
// lightViewProjection is not reset either and means something only while shadows is true.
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

// Works out the statistics from the frame's data alone, without asking a device. Passes beyond
// cameraCount are leftovers of frames with more cameras and must not be read.
FrameStats CountFrame(const RenderFrame& frame) {
    FrameStats s;
    for (const KeptBufferWrite& w : frame.writes) s.bytesSent += w.length;
    for (std::size_t c = 0; c < frame.cameraCount; ++c) {
        const CameraPass& pass = frame.cameras[c];
        auto add = [&](PrimitiveMesh mesh, std::uint32_t count, int detail = -1) {
            ++s.drawCalls;
            // A negative detail stands for the frame's own mesh detail. One batch is one draw call
            // however many instances it has: a mesh of 12 triangles drawn 10 times adds 1 call and
            // 120 triangles.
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
            // When the static shadows are reused, batches that read from a kept buffer and the
            // merged geometry are not drawn again, so only the casters sent with this pass count.
            const bool statics = pass.staticShadows != StaticShadows::Reuse;
            for (const auto& b : pass.shadowBatches)
                if (statics || !b.buffer) add(b.mesh, b.count);
            if (statics)
                for (const auto& d : pass.shadowMerged) merged(d);
        }
        if (!pass.sprites.empty()) {
            ++s.drawCalls;
            // Sprites are plain triangles without indices, three vertices each; all of a pass go
            // in one call.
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

// ---------------------------------------------------------------- frame

void Graphics::BuildFrame() {
    // Compacting first removes the null marks: the code below takes front() and walks the items
    // without checking for null.
    renderers_.Compact();
    cameras_.Compact();
    lights_.Compact();
    settings_.Compact();
    lines_.Compact();
    particles_.Compact();
    // Clearing drops no pending work: a frame that had writes or releases counts as changed and
    // was drawn.
    frame_.writes.clear();
    frame_.released.clear();
    frame_.meshDetail = Quality().meshDetail;
    SortRenderers();
    LightingData& L = frame_.lighting;
    // Starts from the defaults each frame, so a scene whose settings or light were switched off
    // does not keep their last values.
    L = LightingData{};
    if (!settings_.items.empty()) {
        const RenderSettings& s = *settings_.items.front();
        L.ambient = Rgb(s.ambientColor);
        // Fog needs a range of some width: with start and end both at 50 it is off, whatever the
        // fog switch says.
        L.fog = s.fog && s.fogEnd > s.fogStart;
        L.fogColor = Rgb(s.fogColor);
        L.fogStart = s.fogStart;
        L.fogEnd = s.fogEnd;
    }
    if (!lights_.items.empty()) {
        const Light& light = *lights_.items.front();
        // The light shines along its object's forward axis, and shading wants the opposite
        // direction, from the surface to the light.
        L.toLight = -glm::normalize(light.GetObject().Forward());
        L.lightColor = Rgb(light.color) * std::clamp(light.intensity, 0.0f, 8.0f);
    }

    std::vector<Camera*>& order = scratch_->order;
    order.assign(cameras_.items.begin(), cameras_.items.end());
    SortFew(order, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // A camera that clears the whole screen hides everything drawn before it: the cameras
    // before the last such one are not drawn at all.
    const auto coversAndClears = [](const Camera* c) {
        // The default viewport 0, 0, 1, 1 qualifies. One of 0, 0, 0.5, 1 ends at 0.5 across, so
        // what lies behind its right half still shows and earlier cameras are kept.
        const glm::vec4& v = c->viewport;
        return c->clearMode == ClearMode::Color && v.x <= 0.0f && v.y <= 0.0f &&
               v.x + v.z >= 1.0f && v.y + v.w >= 1.0f;
    };
    const auto last = std::find_if(order.rbegin(), order.rend(), coversAndClears);
    // base() points one past the element found, so prev gives the element itself and the erase
    // stops before it. With cameras A, B, C, D where A and C cover the screen, the search from the
    // back finds C, and A and B go.
    if (last != order.rend()) order.erase(order.begin(), std::prev(last.base()));
    // The passes and histories only ever grow, which keeps the room inside their lists;
    // cameraCount tells how many are in use.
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
            // Compares raw bytes, so any difference in a value's bits counts as a change. The
            // check for empty keeps memcmp from being handed null pointers. The copy in before is
            // rewritten only on a difference.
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
            // The matrices must match exactly, which works because BuildShadows moves the map in
            // fixed steps instead of following the camera smoothly. The caster revision covers
            // changes in the static scene itself.
            const bool still = h.keptShadows && pass.lightViewProjection == h.lightViewProjection &&
                               statics_.CasterRevision() == h.casterRevision;
            h.stillShadowFrames = still ? std::min(h.stillShadowFrames + 1, 2) : 0;
            // While nothing changes the count goes 0, 1, 2 and stays at 2, giving Draw, Keep, then
            // Reuse. A moved map or a new caster revision puts it back to 0.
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
    // The lower bound on the viewport's width and height keeps an empty viewport from giving a
    // zero or infinite aspect.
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
    // UINT32_MAX marks a look with no batch in this pass yet. A batch is made when the first
    // visible renderer of its look turns up, so looks wholly out of view cost no draw call.
    sc.batchOfLook.assign(sc.looks.size(), UINT32_MAX);
    for (std::uint32_t i = 0; i < sc.moving.size(); ++i) {
        const Scratch::Moving& mv = sc.moving[i];
        // Culls by a sphere around the model's origin, its translation column.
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
    // The counts become start offsets and are then zeroed, to serve as write positions below.
    // Items in batches 0, 1, 0 give counts 2 and 1 and starts 0 and 2, so they land at 0, 2 and 1;
    // afterwards each count is back at its full value.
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
    // Has to wait until the instances are placed, because the batches are copied by value and
    // their counts are final only now.
    for (std::size_t i = 0; i < sc.batches.size(); ++i)
        (sc.transparent[i] ? pass.transparent : pass.opaque).push_back(sc.batches[i]);
    statics_.AddDraws(frustum, pass.position, pass);
    auto distance = [&](const DrawBatch& b) {
        return glm::length(glm::vec3(pass.instances[b.first].model[3]) - pass.position);
    };
    // Farthest first, so nearer surfaces blend over those behind them. Whole batches are ordered,
    // each by the instance at its first index; instances within a batch keep the order in which
    // they were walked.
    SortFew(pass.transparent,
            [&](const DrawBatch& a, const DrawBatch& b) { return distance(a) > distance(b); });

    BuildShadows(camera, pass);
    BuildSprites(camera, pass);
}

void Graphics::BuildShadows(const Camera& camera, CameraPass& pass) {
    const QualitySettings& q = Quality();
    // Returning here leaves shadows false, as Clear set it. A light of zero intensity has a black
    // colour and so ends here as well.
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
        // The bits of i choose the sign on each axis: i = 5 gives the corner 1, -1, 1. Going back
        // through the inverse projection needs the divide by w.
        const glm::vec4 p =
            toWorld * glm::vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1.0f);
        corners[i] = glm::vec3(p) / p.w;
        centre += corners[i] / 8.0f;
    }
    float radius = 0.0f;
    for (const auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    // A sphere keeps its size while the camera turns, unlike a box fitted to the corners. Rounding
    // up to a whole metre hides small float differences, which would otherwise change the step and
    // move the map.
    radius = std::ceil(radius);

    // The light looks along its rays; the same mirrored eye space as the cameras'.
    const glm::vec3 along = -frame_.lighting.toLight;
    // A light almost straight up or down is nearly parallel to the Y axis, which would leave the
    // look rotation undefined, so Z takes over as up.
    const glm::vec3 up = std::abs(along.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 rotation = glm::mat4_cast(glm::quatLookAtLH(along, up));
    // The map moves in steps of an eighth of its reach, a whole number of texels, and reaches
    // a step further: it stays put while the camera moves within a step, so the shadows of
    // what stands still can be kept, and its edges do not crawl.
    // With k texels a step on a map of S texels: step = 2kr / (S - 2k) for the reach r, and a
    // texel is 2(r + step) / S.
    const float size = static_cast<float>(std::max(q.shadowMapSize, 64));
    // For a map of 2048 texels k is 114. With a radius of 40 the step is 228 * 40 / 1820, about
    // 5.01, and the radius becomes 45.01; a texel is then about 0.044 and 114 of them make one
    // step again.
    const float k = std::max(1.0f, std::round(size / 18.0f));
    const float step = 2.0f * k * radius / (size - 2.0f * k);
    radius += step;
    glm::vec3 local = glm::vec3(glm::transpose(rotation) * glm::vec4(centre, 1.0f));
    // Snapping is done in the light's own axes, where the texel grid lies. Rounding down shifts
    // the centre by less than a step on each axis, which the widened radius makes up for.
    local = glm::floor(local / step) * step;
    centre = glm::vec3(rotation * glm::vec4(local, 1.0f));
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), centre) * rotation;
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
    constexpr float kCasterReach = 150.0f;  // metres toward the light that still cast
    // The near plane lies behind the eye position at the sphere's centre, 150 metres beyond the
    // sphere toward the light, so tall or distant things outside the view still throw shadows into
    // it.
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
        // Points into scratch_->moving, which must not grow until the instances are copied below.
        // Shadows are grouped by mesh alone, as the material plays no part here.
        casters.emplace_back(mesh, &mv.model);
        ++counts[static_cast<std::size_t>(mesh)];
    }
    std::array<std::uint32_t, kPrimitiveMeshCount> at{};
    std::uint32_t offset = 0;
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        // Counts of 2 for mesh 0 and 3 for mesh 2 give starts of 0 and 2; a mesh with no casters
        // gets no batch. The starts then advance as write positions.
        at[static_cast<std::size_t>(m)] = offset;
        if (counts[static_cast<std::size_t>(m)])
            pass.shadowBatches.push_back({.mesh = static_cast<PrimitiveMesh>(m),
                                          .first = offset,
                                          .count = counts[static_cast<std::size_t>(m)]});
        offset += counts[static_cast<std::size_t>(m)];
    }
    ResizeWithRoom(pass.shadowInstances, casters.size());
    // Only the model is set. Clear emptied the list, so the resize initialised the other fields
    // afresh and they compare equal from frame to frame.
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
        // Two triangles, a b c and a c d, so the corners must be given in order around the quad.
        // Round shapes get texture coordinates across the full square; the others have the middle,
        // 0.5, at each corner.
        pass.sprites.insert(
            pass.sprites.end(),
            {{a, uv0, ca}, {b, uv1, ca}, {c, uv2, cb}, {a, uv0, ca}, {c, uv2, cb}, {d, uv3, cb}});
    };
    for (LineRenderer* line : lines_.items) {
        const int n = line->PositionCount();
        // A loop of 4 points has 4 segments, the last from point 3 back to 0 through the modulo.
        // Two points never close, and with one or none the loop below does not run.
        const int segments = line->loop && n > 2 ? n : n - 1;
        const float half = std::max(line->width, 0.0f) * 0.5f;
        for (int i = 0; i < segments; ++i) {
            const glm::vec3 a = line->WorldPosition(i), b = line->WorldPosition((i + 1) % n);
            const glm::vec3 toEye = pass.position - (a + b) * 0.5f;
            // The ribbon is widened at right angles to both the segment and the direction to the
            // eye, so it shows its full width to the camera. The cross product vanishes for a
            // segment of no length or one pointing straight at the eye, and such a segment is
            // skipped before the division.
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
        // Half the width grows with distance: 0.015 at 10 metres and 0.03 at 20, so the line looks
        // equally thick. The lift moves it 1% of the way to the eye.
        side *= 0.0015f * distance / len;
        const glm::vec3 lift = toEye * (0.01f);
        quad(d.a + lift - side, d.a + lift + side, d.b + lift + side, d.b + lift - side, d.color,
             d.color, false);
    }
    for (ParticleSystem* ps : particles_.items) {
        for (const auto& p : ps->Particles()) {
            const float h = ps->SizeOf(p) * 0.5f;
            const glm::vec4 c = ps->ColorOf(p);
            // Built from the camera's right and up axes, so each particle faces the picture plane;
            // h is half its size because the quad extends both ways from the centre.
            const glm::vec3 r = right * h, u = up * h;
            quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c,
                 c, true);
        }
    }
}

}  // namespace furrow
