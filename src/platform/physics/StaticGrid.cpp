/*
 * Keeps the grid's records that Query and QueryRay read. Insert turns a box into an inclusive
 * range of cells stored under its id, and Remove walks that same range again, so callers need not
 * supply the old box.
 */
#include "platform/physics/StaticGrid.h"

namespace furrow::physics {

bool StaticGrid::Insert(std::uint32_t id, const Aabb& box) {
    // Inserting a stored id replaces its box; if the new box is refused, the id stays absent.
    Remove(id);
    if (!IsFinite(box)) return false;
    for (int i = 0; i < 3; ++i)
        if (box.min[i] < -kWorldLimit || box.max[i] > kWorldLimit) return false;
    if (id >= ranges_.size()) ranges_.resize(id + 1);
    Range& r = ranges_[id];
    r.x0 = CellOf(box.min.x);
    r.x1 = CellOf(box.max.x);
    r.z0 = CellOf(box.min.z);
    r.z1 = CellOf(box.max.z);
    r.used = true;
    ++count_;
    // Both ends count: x from 3 to 9 gives cells 0 to 2, so 3. At the world limits an axis spans
    // 500001 cells, and the product needs 64 bits.
    const std::int64_t cells = static_cast<std::int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1);
    r.big = cells > kMaxCellsPerEntry;
    if (r.big) {
        big_.push_back(id);
        return true;
    }
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
        for (std::int32_t z = r.z0; z <= r.z1; ++z) buckets_[Key(x, z)].push_back(id);
    // Big entries returned above, since QueryRay tests them before clipping to these bounds.
    minX_ = std::min(minX_, box.min.x);
    minZ_ = std::min(minZ_, box.min.z);
    maxX_ = std::max(maxX_, box.max.x);
    maxZ_ = std::max(maxZ_, box.max.z);
    return true;
}

std::size_t StaticGrid::MemoryBytes() const {
    constexpr std::size_t kNode = 48;  // a hash node: key, vector, link, cached hash
    std::size_t bytes = buckets_.bucket_count() * sizeof(void*) +
                        ranges_.capacity() * sizeof(Range) +
                        big_.capacity() * sizeof(std::uint32_t);
    for (const auto& [key, ids] : buckets_) bytes += kNode + ids.capacity() * sizeof(std::uint32_t);
    return bytes;
}

void StaticGrid::Remove(std::uint32_t id) {
    if (id >= ranges_.size() || !ranges_[id].used) return;
    Range& r = ranges_[id];
    auto erase = [id](std::vector<std::uint32_t>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == id) {
                // Order within a list is not kept.
                v[i] = v.back();
                v.pop_back();
                return;
            }
    };
    if (r.big) {
        erase(big_);
    } else {
        for (std::int32_t x = r.x0; x <= r.x1; ++x)
            for (std::int32_t z = r.z0; z <= r.z1; ++z) {
                auto it = buckets_.find(Key(x, z));
                if (it == buckets_.end()) continue;
                erase(it->second);
                if (it->second.empty()) buckets_.erase(it);
            }
    }
    r = Range{};
    --count_;
    // Bounds never shrink while any entry, big or bucketed, remains; rays then just cross more
    // empty cells.
    if (count_ == 0) minX_ = minZ_ = INFINITY, maxX_ = maxZ_ = -INFINITY;
}

}  // namespace furrow::physics
