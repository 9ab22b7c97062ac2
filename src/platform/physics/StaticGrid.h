#pragma once

// A uniform grid over the ground plane (X and Z) holding the static colliders by id. Moving
// colliders ask it for candidates each step, so a field of ten thousand cells costs a handful of
// bucket reads per moving collider instead of a broadphase entry per cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/Shapes.h"

namespace furrow::physics {

class StaticGrid {
public:
    // Side of a grid cell in metres: a few field cells wide, about the size of a tool.
    static constexpr float kCellSize = 4.0f;
    // Entries covering more grid cells than this (ground, lakes) live in one flat list.
    static constexpr int kMaxCellsPerEntry = 1024;
    // Coordinates beyond this many metres are refused (they would overflow cell indices).
    static constexpr float kWorldLimit = 1.0e6f;

    // False (nothing stored) when the box is not finite or beyond kWorldLimit.
    bool Insert(std::uint32_t id, const Aabb& box);
    void Remove(std::uint32_t id);
    std::size_t Size() const { return count_; }
    // Bytes its buckets and records hold, about.
    std::size_t MemoryBytes() const;

    // Calls fn(id) for every entry whose grid cells touch the box. An entry spanning several
    // cells is reported once per cell; callers filter repeats.
    template <class Fn>
    void Query(const Aabb& box, Fn&& fn) const;

    // Calls fn(id) for entries in the cells the segment origin + t * dir, 0 <= t <= maxT,
    // crosses in X-Z order. fn returns the best hit distance so far; cells starting beyond it
    // are not visited.
    template <class Fn>
    void QueryRay(const glm::vec3& origin, const glm::vec3& dir, float maxT, Fn&& fn) const;

private:
    struct Range {
        std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool big = false;
        bool used = false;
    };
    static std::uint64_t Key(std::int32_t x, std::int32_t z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(z);
    }
    static std::int32_t CellOf(float v) {
        return static_cast<std::int32_t>(std::floor(v / kCellSize));
    }
    template <class Fn>
    void VisitCell(std::int32_t x, std::int32_t z, Fn& fn) const {
        auto it = buckets_.find(Key(x, z));
        if (it == buckets_.end()) return;
        for (std::uint32_t id : it->second) fn(id);
    }

    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets_;
    std::vector<std::uint32_t> big_;
    std::vector<Range> ranges_;  // by id
    std::size_t count_ = 0;
    // X-Z bounds of every bucketed entry ever stored: rays are clipped to it.
    float minX_ = INFINITY, minZ_ = INFINITY, maxX_ = -INFINITY, maxZ_ = -INFINITY;
};

template <class Fn>
void StaticGrid::Query(const Aabb& box, Fn&& fn) const {
    for (std::uint32_t id : big_) fn(id);
    if (!IsFinite(box)) return;
    const float lo = -kWorldLimit, hi = kWorldLimit;
    const std::int32_t x0 = CellOf(std::clamp(box.min.x, lo, hi));
    const std::int32_t x1 = CellOf(std::clamp(box.max.x, lo, hi));
    const std::int32_t z0 = CellOf(std::clamp(box.min.z, lo, hi));
    const std::int32_t z1 = CellOf(std::clamp(box.max.z, lo, hi));
    if (static_cast<std::int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerEntry * 4) {
        // A huge query box: walk the buckets instead of the cells.
        for (const auto& [key, ids] : buckets_) {
            const auto x = static_cast<std::int32_t>(key >> 32);
            const auto z = static_cast<std::int32_t>(key & 0xffffffffu);
            if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
                for (std::uint32_t id : ids) fn(id);
        }
        return;
    }
    for (std::int32_t x = x0; x <= x1; ++x)
        for (std::int32_t z = z0; z <= z1; ++z) VisitCell(x, z, fn);
}

template <class Fn>
void StaticGrid::QueryRay(const glm::vec3& origin, const glm::vec3& dir, float maxT,
                          Fn&& fn) const {
    float best = maxT;
    for (std::uint32_t id : big_) best = std::min(best, fn(id));
    if (minX_ > maxX_) return;
    // Clip the segment to the stored bounds in X-Z.
    float t0 = 0.0f, t1 = best;
    const float o[2] = {origin.x, origin.z}, d[2] = {dir.x, dir.z};
    const float bmin[2] = {minX_, minZ_}, bmax[2] = {maxX_, maxZ_};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < bmin[i] || o[i] > bmax[i]) return;
            continue;
        }
        float a = (bmin[i] - o[i]) / d[i], b = (bmax[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return;
    }
    // Walk the cells along the clipped segment (a 2D digital differential analyser).
    const float sx = o[0] + d[0] * t0, sz = o[1] + d[1] * t0;
    std::int32_t x = CellOf(sx), z = CellOf(sz);
    const std::int32_t stepX = d[0] > 0 ? 1 : -1, stepZ = d[1] > 0 ? 1 : -1;
    auto boundary = [](std::int32_t c, std::int32_t step) {
        return static_cast<float>(step > 0 ? c + 1 : c) * kCellSize;
    };
    float nextX = std::abs(d[0]) < 1e-12f ? INFINITY : (boundary(x, stepX) - o[0]) / d[0];
    float nextZ = std::abs(d[1]) < 1e-12f ? INFINITY : (boundary(z, stepZ) - o[1]) / d[1];
    const float dX = std::abs(d[0]) < 1e-12f ? INFINITY : kCellSize / std::abs(d[0]);
    const float dZ = std::abs(d[1]) < 1e-12f ? INFINITY : kCellSize / std::abs(d[1]);
    float cellStart = t0;
    auto visit = [&](std::uint32_t id) { best = std::min(best, fn(id)); };
    for (int guard = 0; guard < 1 << 20; ++guard) {
        VisitCell(x, z, visit);
        t1 = std::min(t1, best);
        if (nextX < nextZ) {
            cellStart = nextX;
            nextX += dX;
            x += stepX;
        } else {
            cellStart = nextZ;
            nextZ += dZ;
            z += stepZ;
        }
        if (cellStart > t1) return;
    }
}

}  // namespace furrow::physics
