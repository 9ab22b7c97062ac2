#pragma once

// What a frame draws, read back as a device would read it (the null device keeps a copy of
// every kept buffer), and what there is to draw, as lines that compare: one per renderer, its
// place, size and colour.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"

namespace furrow::test {

inline std::string Describe(const glm::mat4& model, const glm::vec4& color) {
    std::ostringstream out;
    out.precision(4);
    out << std::fixed << model[3].x << "," << model[3].y << "," << model[3].z << " s"
        << glm::length(glm::vec3(model[0])) << " c" << color.r << "," << color.g << "," << color.b;
    return out.str();
}

// A renderer that left a kept buffer: everything on one point.
inline bool Collapsed(const glm::mat4& m) {
    return m[0] == glm::vec4(0.0f) && m[1] == glm::vec4(0.0f) && m[2] == glm::vec4(0.0f);
}

template <class T>
const T* KeptElements(const NullRenderDevice& device, KeptBuffer buffer) {
    const auto* bytes = device.Contents(buffer);
    return bytes ? reinterpret_cast<const T*>(bytes->data()) : nullptr;
}

// Merged geometry: one line per renderer whose vertices the drawn indices reach (two renderers
// alike in place and colour, one after the other, read as one: keep them apart in tests).
inline void DrawnMerged(const NullRenderDevice& device, const MergedDraw& d,
                        std::multiset<std::string>& out, bool color) {
    const auto* vertices = KeptElements<MergedVertex>(device, d.vertices);
    const auto* indices = KeptElements<std::uint16_t>(device, d.indices);
    if (!vertices || !indices) {
        out.insert("missing buffer");
        return;
    }
    // A renderer's vertices are one block; the block's first vertex names it.
    std::set<std::pair<std::string, std::uint16_t>> seen;
    for (std::uint32_t i = d.first; i + 2 < d.first + d.count; i += 3) {
        const std::uint16_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a == b && b == c) continue;  // collapsed
        const InstanceData& inst = vertices[a].instance;
        const std::string line = Describe(inst.model, color ? inst.color : glm::vec4(0));
        std::uint16_t first = a;
        while (first > 0 &&
               std::memcmp(&vertices[first - 1].instance, &inst, sizeof(InstanceData)) == 0)
            --first;
        if (seen.emplace(line, first).second) out.insert(line);
    }
}

// What the first camera's pass draws (or its sun's pass, colours left out), one line each.
inline std::multiset<std::string> Drawn(const Graphics& graphics, const NullRenderDevice& device,
                                        bool shadows = false) {
    std::multiset<std::string> out;
    const CameraPass& pass = graphics.LastFrame().cameras.at(0);
    auto instances = [&](KeptBuffer buffer, const std::vector<InstanceData>& own,
                         std::uint32_t first, std::uint32_t count) {
        const InstanceData* data = buffer ? KeptElements<InstanceData>(device, buffer) : own.data();
        if (!data) {
            out.insert("missing buffer");
            return;
        }
        for (std::uint32_t i = first; i < first + count; ++i)
            if (!Collapsed(data[i].model))
                out.insert(Describe(data[i].model, shadows ? glm::vec4(0) : data[i].color));
    };
    if (shadows) {
        for (const ShadowBatch& b : pass.shadowBatches)
            instances(b.buffer, pass.shadowInstances, b.first, b.count);
        for (const MergedDraw& d : pass.shadowMerged) DrawnMerged(device, d, out, false);
        return out;
    }
    for (const DrawBatch& b : pass.opaque) instances(b.buffer, pass.instances, b.first, b.count);
    for (const DrawBatch& b : pass.transparent)
        instances(b.buffer, pass.instances, b.first, b.count);
    for (const MergedDraw& d : pass.merged) DrawnMerged(device, d, out, true);
    return out;
}

// Every enabled renderer, in its colour; or, colours left out, every one that casts shadows
// (an unlit or see-through material does not).
inline std::multiset<std::string> ThereToDraw(World& world, bool castersOnly = false) {
    std::multiset<std::string> out;
    for (MeshRenderer* r : world.FindAll<MeshRenderer>()) {
        const Material* m = r->SharedMaterial();
        const bool casts = r->CastsShadows() && !(m && (m->unlit || m->color.a < 0.999f));
        if (!r->IsActiveAndEnabled() || (castersOnly && !casts)) continue;
        const glm::vec4 c = r->OverridesColor() ? r->Color() : m ? m->color : glm::vec4(1);
        out.insert(Describe(r->GetObject().LocalToWorld(), castersOnly ? glm::vec4(0) : c));
    }
    return out;
}

// The lines one has and the other lacks (a few of each), for a readable failure; empty when
// they are the same.
inline std::string Difference(const std::multiset<std::string>& drawn,
                              const std::multiset<std::string>& there) {
    std::vector<std::string> extra, missing;
    std::set_difference(drawn.begin(), drawn.end(), there.begin(), there.end(),
                        std::back_inserter(extra));
    std::set_difference(there.begin(), there.end(), drawn.begin(), drawn.end(),
                        std::back_inserter(missing));
    std::string out;
    for (std::size_t i = 0; i < std::min<std::size_t>(extra.size(), 5); ++i)
        out += "\n  drawn but not there: " + extra[i];
    for (std::size_t i = 0; i < std::min<std::size_t>(missing.size(), 5); ++i)
        out += "\n  there but not drawn: " + missing[i];
    if (extra.size() + missing.size() > 10)
        out += "\n  (" + std::to_string(extra.size()) + " and " + std::to_string(missing.size()) +
               " in all)";
    return out;
}

}  // namespace furrow::test
