#include "platform/render/StaticScene.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Object.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshRenderer.h"

namespace furrow {
namespace {

// A batch whose meshes add up to more vertices than this keeps instances; below the second
// figure it goes back to being merged (the gap keeps a batch near the line from flapping). A
// member that joins merged geometry costs all its vertices, one that joins instances one
// instance: a batch of a hundred boxes is instanced.
constexpr std::uint64_t kInstanceAbove = 2048;
constexpr std::uint64_t kMergeBelow = 512;
// A page of merged geometry: 16-bit indices, and small enough to lay out again quickly.
constexpr std::uint32_t kPageVertices = 16384;
// Join tests both limits, and the one reached first starts a new page.
constexpr std::uint32_t kPageIndices = 65536;
// Moves of a kept renderer, each within this many frames of the one before, that make it one
// that keeps moving.
constexpr std::uint64_t kQuickSuccession = 3;
constexpr std::uint8_t kMovesToLeave = 3;

// Where a renderer that left was: every vertex on one point, so nothing is drawn.
const InstanceData kCollapsed{
    glm::mat4(glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)),
    glm::vec4(0.0f)};

// Stands in for a renderer without a material; the look still keeps the null pointer, so such
// renderers batch apart from those with a material of their own.
const Material& Plain() {
    static const Material m;
    return m;
}

std::size_t Mix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// Elements are what a block's capacity, live and dead counts are measured in: one per vertex of a
// merged mesh, but a single one per instance.
std::uint32_t Elements(const MeshData& mesh, bool merged) {
    return merged ? static_cast<std::uint32_t>(mesh.vertices.size()) : 1u;
}

// Zero for instances, since their blocks keep no indices; the sums over members then need no
// special case.
std::uint32_t IndexCount(const MeshData& mesh, bool merged) {
    return merged ? static_cast<std::uint32_t>(mesh.indices.size()) : 0u;
}

// A slot of a list whose free slots are kept for reuse: a free one, else a new one at the end.
template <class T>
std::uint32_t TakeSlot(std::vector<T>& items, std::vector<std::uint32_t>& free) {
    // A reused slot comes back as it was left, and a new one may move the whole vector: callers
    // take references only after this call.
    if (!free.empty()) {
        const std::uint32_t i = free.back();
        free.pop_back();
        return i;
    }
    items.emplace_back();
    return static_cast<std::uint32_t>(items.size() - 1);
}

}  // namespace

// Mesh and flags are mixed in one after the other, with each flag on a bit of its own so that
// receiving and casting cannot be mistaken for one another.
std::size_t StaticScene::LookHash::operator()(const Look& l) const {
    std::size_t h = std::hash<const void*>()(l.material);
    h = Mix(h, static_cast<std::size_t>(l.mesh));
    return Mix(h, (l.receive ? 1u : 0u) | (l.casts ? 2u : 0u));
}

std::size_t StaticScene::MergeKeyHash::operator()(const MergeKey& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    h = Mix(h, std::hash<float>()(k.tiling.x));
    h = Mix(h, std::hash<float>()(k.tiling.y));
    return Mix(h, (k.unlit ? 1u : 0u) | (k.receive ? 2u : 0u) | (k.casts ? 4u : 0u));
}

StaticScene::StaticScene() = default;
StaticScene::~StaticScene() {
    // The slot number lives in the renderer, so one that outlives the scene must be told it is no
    // longer kept. Free slots have no renderer to tell.
    for (Member& m : members_)
        if (m.renderer) m.renderer->staticSlot_ = -1;
}

// ---------------------------------------------------------------- looks and places

StaticScene::Look StaticScene::LookOf(const MeshRenderer& r) const {
    // The raw pointer goes into the look and may be null; the values are read through the default
    // material in that case.
    const Material* m = r.SharedMaterial();
    const Material& mat = m ? *m : Plain();
    Look l;
    l.material = m;
    l.mesh = r.mesh_;
    // An unlit material forces this to false, so unlit renderers share a batch whatever their own
    // flag says.
    l.receive = r.receiveShadows_ && !mat.unlit;
    // As the renderer has always chosen its casters: the material decides, not the override.
    l.casts = r.castShadows_ && !(m && (m->unlit || m->color.a < 0.999f));
    return l;
}

// A copy of the values, not a reference: Prepare can only notice an edited material by comparing
// it with what was copied here.
StaticScene::MaterialState StaticScene::StateOf(const Material* m) {
    const Material& mat = m ? *m : Plain();
    MaterialState s;
    s.color = mat.color;
    s.texture = mat.mainTexture.Get();
    s.tiling = mat.tiling;
    s.unlit = mat.unlit;
    return s;
}

std::uint32_t StaticScene::ChunkAt(const glm::vec3& p) {
    // Floor rather than truncation, so that cells have the same size on both sides of zero: with
    // 16 metre chunks, 17 falls in cell 1 and -0.5 in cell -1. Casting a float outside the
    // integer's range is undefined, hence the clamp, and a position that is not finite goes to
    // cell 0.
    auto cell = [](float v) {
        const float c = std::floor(v / kChunkSize);
        return std::isfinite(c) ? static_cast<std::int32_t>(std::clamp(c, -1e9f, 1e9f)) : 0;
    };
    const glm::ivec2 at(cell(p.x), cell(p.z));
    // Each half goes through an unsigned 32-bit type first; a negative z would otherwise extend
    // its sign over the half that holds x.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.x)) << 32) |
                              static_cast<std::uint32_t>(at.y);
    // The size before the push is the index the new chunk will get. Chunks are never removed, so
    // an index held by a member or a run stays good.
    auto [it, fresh] = chunkOf_.try_emplace(key, static_cast<std::uint32_t>(chunks_.size()));
    if (fresh) {
        Chunk c;
        c.cell = at;
        // Interleaved bits of the cell's place: chunks side by side mostly sit side by side in
        // a buffer too, so a view of a few of them is a few runs.
        const auto spread = [](std::uint32_t v) {
            // Each step moves bits apart until bit i sits at bit 2i: 3 (binary 11) becomes 5
            // (binary 101). That leaves the odd places free for the other coordinate.
            std::uint64_t x = v;
            x = (x | (x << 16)) & 0x0000ffff0000ffffull;
            x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
            x = (x | (x << 4)) & 0x0f0f0f0f0f0f0f0full;
            x = (x | (x << 2)) & 0x3333333333333333ull;
            x = (x | (x << 1)) & 0x5555555555555555ull;
            return x;
        };
        // Flipping the top bit makes signed cells sort in order as unsigned numbers: -1 becomes
        // 0x7fffffff, just below 0 at 0x80000000. x takes the even bits and z the odd ones.
        c.order = spread(static_cast<std::uint32_t>(at.x) ^ 0x80000000u) |
                  (spread(static_cast<std::uint32_t>(at.y) ^ 0x80000000u) << 1);
        chunks_.push_back(c);
    }
    return it->second;
}

// The box only ever grows: a member that leaves or moves away does not shrink it. A box too large
// costs some needless drawing, while one too small would make visible things vanish.
void StaticScene::Grow(std::uint32_t chunk, const glm::vec3& centre, float radius) {
    Chunk& c = chunks_[chunk];
    const glm::vec3 lo = centre - glm::vec3(radius), hi = centre + glm::vec3(radius);
    if (c.empty) {
        c.min = lo;
        c.max = hi;
        c.empty = false;
    } else {
        c.min = glm::min(c.min, lo);
        c.max = glm::max(c.max, hi);
    }
}

void StaticScene::Measure(Member& m) {
    const MeshRenderer& r = *m.renderer;
    const glm::mat4& model = r.GetObject().LocalToWorld();
    m.instance.model = model;
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    m.radius = MeshOf(m.mesh).boundingRadius * scale;
    m.chunk = ChunkAt(glm::vec3(model[3]));
    Grow(m.chunk, glm::vec3(model[3]), m.radius);
}

// ---------------------------------------------------------------- batches, groups, blocks

std::uint32_t StaticScene::NewBlock(bool merged, std::uint32_t owner) {
    const std::uint32_t i = TakeSlot(blocks_, freeBlocks_);
    Block& b = blocks_[i];
    // Capacity starts at zero, so the first member appended finds no room and asks for a layout,
    // which sets the real size.
    b.inUse = true;
    b.merged = merged;
    b.owner = owner;
    // Buffer numbers only count up and are not given out again, so one released and one created in
    // the same frame cannot be confused. Zero means no buffer.
    b.buffer = nextBuffer_++;
    b.indexBuffer = merged ? nextBuffer_++ : 0;
    return i;
}

void StaticScene::FreeBlock(std::uint32_t i) {
    Block& b = blocks_[i];
    // The numbers wait here until the next Prepare passes them on with the frame.
    if (b.buffer) released_.push_back(b.buffer);
    if (b.indexBuffer) released_.push_back(b.indexBuffer);
    // This clears the queued flag too, though the slot's number may still be in dirtyBlocks_;
    // Prepare copes with such stale entries.
    b = Block{};  // also drops its memory
    freeBlocks_.push_back(i);
}

std::uint32_t StaticScene::BatchFor(const Look& look, const MeshRenderer& r) {
    // A look has one batch at most, so finding it is all that is needed to share it.
    if (auto it = batchOf_.find(look); it != batchOf_.end()) return it->second;
    const std::uint32_t i = TakeSlot(batches_, freeBatches_);
    Batch& b = batches_[i];
    b = Batch{};
    b.inUse = true;
    b.look = look;
    // The state must be filled before GroupFor, which builds its key from it.
    b.state = StateOf(look.material);
    const Material* m = r.SharedMaterial();
    // Shared ownership keeps the texture alive while the batch draws with it, even if the material
    // drops it.
    b.texture = m ? m->mainTexture.ptr : nullptr;
    b.group = GroupFor(b);
    batchOf_.emplace(look, i);
    return i;
}

void StaticScene::FreeBatch(std::uint32_t i) {
    Batch& b = batches_[i];
    batchOf_.erase(b.look);
    // An instance block belongs to this batch alone and goes with it. Pages are shared with other
    // batches, so a merged batch only gives up its count in the group.
    if (b.instanced) {
        FreeBlock(b.block);
    } else {
        --groups_[b.group].batches;
        FreeGroupIfEmpty(b.group);
    }
    b = Batch{};
    freeBatches_.push_back(i);
}

void StaticScene::FreeGroupIfEmpty(std::uint32_t i) {
    Group& g = groups_[i];
    // Both tests matter: a batch is counted before its first member has a page, and a page may go
    // while its batches remain.
    if (!g.inUse || g.batches > 0 || !g.pages.empty()) return;
    groupOf_.erase(g.key);
    g = Group{};
}

// Colour is left out of the key because every merged vertex carries its own. A red and a blue
// material with the same texture, tiling and flags can therefore fill the same page, whatever
// their meshes.
std::uint32_t StaticScene::GroupFor(const Batch& batch) {
    MergeKey key;
    key.texture = batch.state.texture;
    key.tiling = batch.state.tiling;
    key.unlit = batch.state.unlit;
    key.receive = batch.look.receive;
    key.casts = batch.look.casts;
    auto [it, fresh] = groupOf_.try_emplace(key, 0u);
    if (fresh) {
        std::uint32_t i = 0;
        while (i < groups_.size() && groups_[i].inUse) ++i;
        if (i == groups_.size()) groups_.emplace_back();
        Group& g = groups_[i];
        g = Group{};
        g.inUse = true;
        g.key = key;
        g.texture = batch.texture;
        it->second = i;
    }
    // Each call counts one batch, to be given back once by FreeBatch or SwitchMode; a missed one
    // would keep the group forever.
    ++groups_[it->second].batches;
    return it->second;
}

// ---------------------------------------------------------------- membership

bool StaticScene::Add(MeshRenderer& r) {
    if (r.staticSlot_ >= 0) return true;
    const Material* mat = r.SharedMaterial();
    const glm::vec4 color = r.overrideColor_ ? r.color_ : (mat ? mat->color : Plain().color);
    if (color.a < 0.999f) return false;
    const std::uint32_t id = TakeSlot(members_, freeMembers_);
    Member& m = members_[id];
    m = Member{};
    m.renderer = &r;
    m.mesh = r.mesh_;
    m.instance.color = color;
    m.batch = BatchFor(LookOf(r), r);
    Measure(m);
    Batch& b = batches_[m.batch];
    m.inBatch = static_cast<std::uint32_t>(b.members.size());
    b.members.push_back(id);
    b.vertices += MeshOf(m.mesh).vertices.size();
    r.staticSlot_ = static_cast<int>(id);
    ++count_;
    if (!b.instanced && b.vertices > kInstanceAbove)
        SwitchMode(b, true);  // it joins with the others
    else
        Join(id);
    return true;
}

void StaticScene::Remove(MeshRenderer& r) {
    if (r.staticSlot_ < 0) return;
    const auto id = static_cast<std::uint32_t>(r.staticSlot_);
    Leave(id);
    Member& m = members_[id];
    Batch& b = batches_[m.batch];
    const std::uint32_t last = b.members.back();
    b.members[m.inBatch] = last;
    members_[last].inBatch = m.inBatch;
    b.members.pop_back();
    b.vertices -= MeshOf(m.mesh).vertices.size();
    if (b.members.empty()) FreeBatch(m.batch);
    m = Member{};
    freeMembers_.push_back(id);
    r.staticSlot_ = -1;
    --count_;
}

bool StaticScene::Moved(MeshRenderer& r) {
    if (r.staticSlot_ < 0) return false;
    const auto id = static_cast<std::uint32_t>(r.staticSlot_);
    Member& m = members_[id];
    // Set where it was (code that places something every frame): not a move.
    if (r.GetObject().LocalToWorld() == m.instance.model) return true;
    if (m.movedFrame != frame_) {
        const bool soon = m.movedFrame > 0 && frame_ - m.movedFrame <= kQuickSuccession;
        m.moves = soon ? static_cast<std::uint8_t>(m.moves + 1) : std::uint8_t{1};
        m.movedFrame = frame_;
    }
    if (m.moves >= kMovesToLeave) {
        Remove(r);
        return false;
    }
    const std::uint32_t chunk = m.chunk;
    Measure(m);
    if (m.chunk != chunk) {
        Leave(id);
        Join(id);
    } else if (m.placed) {
        Rewrite(blocks_[m.block], m, true);
    }
    return true;
}

bool StaticScene::Restyled(MeshRenderer& r) {
    if (r.staticSlot_ < 0) return false;
    Member& m = members_[static_cast<std::uint32_t>(r.staticSlot_)];
    if (LookOf(r) == batches_[m.batch].look) {
        const Material* mat = r.SharedMaterial();
        const glm::vec4 color = r.overrideColor_ ? r.color_ : (mat ? mat->color : Plain().color);
        if (color.a >= 0.999f) {
            m.instance.color = color;
            if (m.placed) Rewrite(blocks_[m.block], m, false);
            return true;
        }
    }
    Remove(r);
    return Add(r);
}

// Into its batch's block, or a page of its batch's merge group with room.
void StaticScene::Join(std::uint32_t id) {
    Member& m = members_[id];
    Batch& b = batches_[m.batch];
    if (b.instanced) {
        Append(blocks_[b.block], id);
        return;
    }
    const MeshData& mesh = MeshOf(m.mesh);
    Group& g = groups_[b.group];
    std::uint32_t page = UINT32_MAX;
    if (!g.pages.empty()) {
        const Block& p = blocks_[g.pages.back()];
        if (p.live + mesh.vertices.size() <= kPageVertices &&
            p.liveIndices + mesh.indices.size() <= kPageIndices)
            page = g.pages.back();
    }
    if (page == UINT32_MAX) {
        page = NewBlock(true, b.group);
        groups_[b.group].pages.push_back(page);
    }
    Append(blocks_[page], id);
}

void StaticScene::Leave(std::uint32_t id) {
    Member& m = members_[id];
    if (m.block == kNone) return;
    const std::uint32_t bi = m.block;
    Block& b = blocks_[bi];
    Collapse(b, m);
    const MeshData& mesh = MeshOf(m.mesh);
    b.live -= Elements(mesh, b.merged);
    b.liveIndices -= IndexCount(mesh, b.merged);
    const std::uint32_t last = b.members.back();
    b.members[m.inBlock] = last;
    members_[last].inBlock = m.inBlock;
    b.members.pop_back();
    m.block = kNone;
    if (!b.members.empty()) return;
    if (b.merged) {
        const std::uint32_t group = b.owner;
        auto& pages = groups_[group].pages;
        pages.erase(std::find(pages.begin(), pages.end(), bi));
        FreeBlock(bi);
        FreeGroupIfEmpty(group);
    } else {
        // Nothing left to draw, nor to send; the kept buffer stays for the batch's next
        // members.
        b.runs.clear();
        b.instances.clear();
        b.slots.clear();
        b.dead = 0;
        b.layout = false;
        b.dirty.list.clear();
    }
}

void StaticScene::SwitchMode(Batch& batch, bool instanced) {
    // The index is worked out first, and the batch is looked up again after the moves instead of
    // trusting the reference passed in.
    const auto bi = static_cast<std::uint32_t>(&batch - batches_.data());
    // Everyone leaves the old home (a member being added has none yet), then joins the new.
    scratch_ = batch.members;
    for (std::uint32_t id : scratch_) Leave(id);
    Batch& b = batches_[bi];
    if (instanced) {
        // After everyone has left, so that the group can go if this was its last batch and no page
        // remains.
        --groups_[b.group].batches;
        FreeGroupIfEmpty(b.group);
        b.instanced = true;
        b.block = NewBlock(false, bi);
    } else {
        FreeBlock(b.block);
        b.instanced = false;
        b.group = GroupFor(b);
    }
    for (std::uint32_t id : scratch_) Join(id);
}

// ---------------------------------------------------------------- blocks

void StaticScene::Spans::Add(std::uint32_t first, std::uint32_t end) {
    // Stretches this close are sent as one: a write costs about as much as that many elements.
    constexpr std::uint32_t kJoin = 8;
    constexpr std::size_t kMost = 16;
    for (auto& [f, e] : list)
        if (first <= e + kJoin && f <= end + kJoin) {
            f = std::min(f, first);
            e = std::max(e, end);
            return;
        }
    if (list.size() < kMost) {
        list.emplace_back(first, end);
        return;
    }
    // Scattered all over: one stretch from the first to the last.
    for (const auto& [f, e] : list) {
        first = std::min(first, f);
        end = std::max(end, e);
    }
    list.clear();
    list.emplace_back(first, end);
}

void StaticScene::Dirty(Block& b, std::uint32_t first, std::uint32_t end) {
    b.dirty.Add(first, end);
}

void StaticScene::DirtyIndices(Block& b, std::uint32_t first, std::uint32_t end) {
    b.indexDirty.Add(first, end);
}

void StaticScene::Append(Block& b, std::uint32_t id) {
    Member& m = members_[id];
    m.block = static_cast<std::uint32_t>(&b - blocks_.data());
    m.inBlock = static_cast<std::uint32_t>(b.members.size());
    b.members.push_back(id);
    const MeshData& mesh = MeshOf(m.mesh);
    const std::uint32_t n = Elements(mesh, b.merged), ni = IndexCount(mesh, b.merged);
    b.live += n;
    b.liveIndices += ni;
    const std::uint32_t used = b.merged ? static_cast<std::uint32_t>(b.vertices.size())
                                        : static_cast<std::uint32_t>(b.instances.size());
    const std::uint32_t usedIndices = static_cast<std::uint32_t>(b.indices.size());
    m.placed = false;
    if (!b.merged && !b.layout) {
        // The first free place behind the live members of its chunk's run.
        for (std::uint32_t ri = 0; ri < b.runs.size(); ++ri) {
            Run& run = b.runs[ri];
            if (run.chunk != m.chunk || run.live == run.count) continue;
            m.at = run.first + run.live;
            b.slots[m.at] = id;
            ++run.live;
            --b.dead;
            m.run = ri;
            m.placed = true;
            Rewrite(b, m, true);
            return;
        }
    }
    if (b.layout || used + n > b.capacity || usedIndices + ni > b.indexCapacity) {
        b.layout = true;
    } else {
        m.at = used;
        m.indexAt = usedIndices;
        if (b.merged) {
            b.vertices.resize(used + n);
            b.indices.resize(usedIndices + ni);
        } else {
            b.instances.resize(used + n);
            b.slots.resize(used + n);
            b.slots[m.at] = id;
        }
        const std::uint32_t first = b.merged ? m.indexAt : m.at;
        const std::uint32_t count = b.merged ? ni : n;
        if (b.runs.empty() || b.runs.back().chunk != m.chunk ||
            b.runs.back().first + b.runs.back().count != first ||
            b.runs.back().live != b.runs.back().count)
            b.runs.push_back({m.chunk, first, 0, 0});
        b.runs.back().count += count;
        ++b.runs.back().live;
        m.run = static_cast<std::uint32_t>(b.runs.size() - 1);
        m.placed = true;
        Rewrite(b, m, true);
        if (b.merged) {
            for (std::uint32_t i = 0; i < ni; ++i)
                b.indices[m.indexAt + i] = static_cast<std::uint16_t>(m.at + mesh.indices[i]);
            DirtyIndices(b, m.indexAt, m.indexAt + ni);
        }
    }
    if (!b.queued) {
        b.queued = true;
        dirtyBlocks_.push_back(m.block);
    }
}

void StaticScene::Collapse(Block& b, Member& m) {
    if (!m.placed) return;
    m.placed = false;
    CasterChanged(b);
    const MeshData& mesh = MeshOf(m.mesh);
    if (b.merged) {
        const std::uint32_t ni = IndexCount(mesh, true);
        std::fill_n(b.indices.begin() + m.indexAt, ni, static_cast<std::uint16_t>(m.at));
        DirtyIndices(b, m.indexAt, m.indexAt + ni);
        b.dead += Elements(mesh, true);
    } else {
        // The run's last live member takes its place.
        const Run& run = b.runs[m.run];
        const std::uint32_t last = run.first + run.live - 1;
        if (m.at != last) {
            Member& moved = members_[b.slots[last]];
            moved.at = m.at;
            b.slots[m.at] = b.slots[last];
            b.instances[m.at] = moved.instance;
            Dirty(b, m.at, m.at + 1);
        }
        b.instances[last] = kCollapsed;
        Dirty(b, last, last + 1);
        b.dead += 1;
    }
    --b.runs[m.run].live;
    // Laid out again when a quarter of its instances have gone (a draw runs on through the
    // places behind a run's live members, up to the next run; those that join take them), or
    // half of a page of merged geometry (each element is sent at most twice over).
    const std::size_t used = b.merged ? b.vertices.size() : b.instances.size();
    if (b.dead * (b.merged ? 2 : 4) > used && used >= 64) b.layout = true;
    if (!b.queued) {
        b.queued = true;
        dirtyBlocks_.push_back(static_cast<std::uint32_t>(&b - blocks_.data()));
    }
}

void StaticScene::CasterChanged(const Block& b) {
    if (b.merged ? groups_[b.owner].key.casts : batches_[b.owner].look.casts) ++casterRevision_;
}

void StaticScene::Rewrite(Block& b, Member& m, bool placed) {
    if (placed) CasterChanged(b);
    if (b.merged) {
        const MeshData& mesh = MeshOf(m.mesh);
        const auto n = static_cast<std::uint32_t>(mesh.vertices.size());
        for (std::uint32_t i = 0; i < n; ++i) b.vertices[m.at + i] = {mesh.vertices[i], m.instance};
        Dirty(b, m.at, m.at + n);
    } else {
        b.instances[m.at] = m.instance;
        Dirty(b, m.at, m.at + 1);
    }
    if (!b.queued) {
        b.queued = true;
        dirtyBlocks_.push_back(static_cast<std::uint32_t>(&b - blocks_.data()));
    }
}

// Chunk by chunk, so that a view of all of it is one run and of a part a few.
void StaticScene::LayOut(Block& b) {
    order_.clear();
    for (std::uint32_t id : b.members) order_.emplace_back(chunks_[members_[id].chunk].order, id);
    std::sort(order_.begin(), order_.end());
    std::uint32_t vertices = 0, indices = 0;
    for (const auto& [order, id] : order_) {
        const MeshData& mesh = MeshOf(members_[id].mesh);
        vertices += Elements(mesh, b.merged);
        indices += IndexCount(mesh, b.merged);
    }
    // Room to grow before the next layout: by a quarter for a page, by half for instances (a
    // field whose worked cells join a look of their own grows by hundreds).
    const auto roomy = [](std::uint32_t n, std::uint32_t most, std::uint32_t share) {
        return std::min(most, std::max(n + n / share, 16u));
    };
    b.capacity = b.merged ? roomy(vertices, kPageVertices, 4) : roomy(vertices, UINT32_MAX, 2);
    b.indexCapacity = b.merged ? roomy(indices, kPageIndices, 4) : 0;
    b.instances.clear();
    b.slots.clear();
    b.vertices.clear();
    b.indices.clear();
    // Writes point into these until the frame is drawn: appending must not move them.
    if (b.merged) {
        b.vertices.reserve(b.capacity);
        b.indices.reserve(b.indexCapacity);
    } else {
        b.instances.reserve(b.capacity);
    }
    b.runs.clear();
    b.dead = 0;
    b.live = b.liveIndices = 0;
    b.layout = false;
    b.members.clear();
    for (const auto& [order, id] : order_) {
        members_[id].placed = false;
        Append(b, id);
    }
    // One write of everything, with the new size.
    b.dirty.list.assign(1, {0u, b.merged ? static_cast<std::uint32_t>(b.vertices.size())
                                         : static_cast<std::uint32_t>(b.instances.size())});
    b.indexDirty.list.assign(1, {0u, static_cast<std::uint32_t>(b.indices.size())});
    b.resized = true;
}

void StaticScene::QueueWrites(Block& b, RenderFrame& frame) {
    auto write = [&](KeptBuffer buffer, bool indices, std::size_t element, std::uint32_t capacity,
                     Spans& spans, const void* data) {
        KeptBufferWrite w;
        w.buffer = buffer;
        w.indices = indices;
        w.size = static_cast<std::uint32_t>(capacity * element);
        // A buffer made anew is sized even when nothing is written to it yet.
        if (b.resized && spans.list.empty()) frame.writes.push_back(w);
        for (const auto& [first, end] : spans.list) {
            if (first >= end) continue;
            w.offset = static_cast<std::uint32_t>(first * element);
            w.length = static_cast<std::uint32_t>((end - first) * element);
            w.data = static_cast<const unsigned char*>(data) + w.offset;
            frame.writes.push_back(w);
        }
        spans.list.clear();
    };
    if (b.merged) {
        write(b.buffer, false, sizeof(MergedVertex), b.capacity, b.dirty, b.vertices.data());
        write(b.indexBuffer, true, sizeof(std::uint16_t), b.indexCapacity, b.indexDirty,
              b.indices.data());
    } else {
        write(b.buffer, false, sizeof(InstanceData), b.capacity, b.dirty, b.instances.data());
    }
    b.resized = false;
}

// ---------------------------------------------------------------- frame

const MeshData& StaticScene::MeshOf(PrimitiveMesh mesh) const {
    return PrimitiveMeshData(mesh, detail_);
}

void StaticScene::Redetail(int detail, std::vector<MeshRenderer*>& left) {
    // Every merged vertex and every batch's size changes: all of it is placed again, as on a
    // change of quality, which a player makes now and then.
    std::vector<MeshRenderer*> renderers;
    renderers.reserve(count_);
    for (const Member& m : members_)
        if (m.renderer) renderers.push_back(m.renderer);
    for (MeshRenderer* r : renderers) Remove(*r);
    detail_ = detail;
    for (MeshRenderer* r : renderers)
        if (!Add(*r)) left.push_back(r);
}

void StaticScene::Prepare(RenderFrame& frame, std::vector<MeshRenderer*>& left) {
    if (frame.meshDetail != detail_) Redetail(frame.meshDetail, left);
    // Materials are shared and open to change: the ones batches were laid out with are
    // compared once a frame, a few dozen compares.
    for (std::uint32_t bi = 0; bi < batches_.size(); ++bi) {
        if (!batches_[bi].inUse) continue;
        const MaterialState now = StateOf(batches_[bi].look.material);
        if (now == batches_[bi].state) {
            if (batches_[bi].instanced && batches_[bi].vertices < kMergeBelow)
                SwitchMode(batches_[bi], false);
            continue;
        }
        MaterialState was = batches_[bi].state;
        was.color = now.color;
        if (was == now && now.color.a >= 0.999f) {
            // Only the colour: the members that show it take it in place.
            Batch& b = batches_[bi];
            b.state = now;
            for (std::uint32_t id : b.members) {
                Member& m = members_[id];
                if (m.renderer->overrideColor_) continue;
                m.instance.color = now.color;
                if (m.placed) Rewrite(blocks_[m.block], m, false);
            }
            continue;
        }
        // Anything else may change how its members are batched, or whether they can be kept.
        scratch_ = batches_[bi].members;
        std::vector<MeshRenderer*> renderers;
        renderers.reserve(scratch_.size());
        for (std::uint32_t id : scratch_) renderers.push_back(members_[id].renderer);
        for (MeshRenderer* r : renderers) Remove(*r);
        for (MeshRenderer* r : renderers)
            if (!Add(*r)) left.push_back(r);
    }
    // Still marked as queued while laid out, so the layout does not queue it again.
    for (std::size_t i = 0; i < dirtyBlocks_.size(); ++i) {
        Block& b = blocks_[dirtyBlocks_[i]];
        if (b.inUse && b.queued) {
            if (b.layout) LayOut(b);
            QueueWrites(b, frame);
        }
        b.queued = false;
    }
    dirtyBlocks_.clear();
    frame.released.insert(frame.released.end(), released_.begin(), released_.end());
    released_.clear();
    ++frame_;
}

void StaticScene::See(const Frustum& frustum) {
    // Recomputed for each pass, as the camera and the sun see different chunks.
    visible_.resize(chunks_.size());
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        visible_[i] = !chunks_[i].empty && frustum.SeesBox(chunks_[i].min, chunks_[i].max);
}

namespace {

// A draw costs about as much as this many vertices more: a range is drawn through a stretch of
// elements out of view (or left) that is cheaper than a draw of its own.
constexpr std::uint64_t kDrawCallVertices = 4096;

// The seen runs of a block as ranges: runs next to each other in one, and runs a short stretch
// apart too (what lies between is out of view, or its members have left and draw nothing).
// `weight` is the vertices an element costs.
// `packed`: an instanced block, whose runs draw only their live members at their front.
// `taken`: chunks another draw of the same block draws (by null: none), never drawn through.
template <class Emit>
void SeenRanges(const std::vector<std::uint8_t>& visible, const std::vector<std::uint8_t>* taken,
                const auto& runs, std::uint64_t weight, bool packed, Emit&& emit) {
    std::uint32_t first = 0, end = 0;
    bool blocked = false;  // a run drawn by the other draw lies since the range's end
    for (const auto& run : runs) {
        if (!run.live) continue;
        if (!visible[run.chunk]) {
            blocked = blocked || (taken && (*taken)[run.chunk]);
            continue;
        }
        const std::uint32_t runEnd = run.first + (packed ? run.live : run.count);
        if (end > first && !blocked && run.first >= end &&
            static_cast<std::uint64_t>(run.first - end) * weight <= kDrawCallVertices) {
            end = runEnd;
            continue;
        }
        if (end > first) emit(first, end - first);
        first = run.first;
        end = runEnd;
        blocked = false;
    }
    if (end > first) emit(first, end - first);
}

}  // namespace

void StaticScene::AddDraws(const Frustum& view, const glm::vec3& eye, CameraPass& pass) {
    Draws(view, &eye, pass);
}

void StaticScene::AddShadowDraws(const Frustum& light, CameraPass& pass) {
    Draws(light, nullptr, pass);
}

void StaticScene::Draws(const Frustum& frustum, const glm::vec3* eye, CameraPass& pass) {
    const bool shadows = eye == nullptr;
    See(frustum);
    // Round meshes in chunks far from the eye are drawn coarser: a draw for each side.
    near_.assign(visible_.begin(), visible_.end());
    far_.assign(visible_.size(), 0);
    if (eye)
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const glm::vec3 nearest = glm::clamp(*eye, chunks_[i].min, chunks_[i].max);
            if (visible_[i] && glm::length(nearest - *eye) > kFarDistance) {
                near_[i] = 0;
                far_[i] = 1;
            }
        }
    const int farDetail = std::max(detail_ - kFarMeshDetailStep, 0);
    for (const Batch& b : batches_) {
        if (!b.inUse || !b.instanced || (shadows && !b.look.casts)) continue;
        const Block& block = blocks_[b.block];
        const std::uint64_t weight = MeshOf(b.look.mesh).vertices.size();
        const bool round = b.look.mesh != PrimitiveMesh::Box && b.look.mesh != PrimitiveMesh::Plane;
        auto emit = [&](const std::vector<std::uint8_t>& seen,
                        const std::vector<std::uint8_t>* other, int detail) {
            SeenRanges(seen, other, block.runs, weight, true,
                       [&](std::uint32_t first, std::uint32_t count) {
                           if (shadows) {
                               pass.shadowBatches.push_back({.mesh = b.look.mesh,
                                                             .buffer = block.buffer,
                                                             .first = first,
                                                             .count = count});
                               return;
                           }
                           DrawBatch d;
                           d.mesh = b.look.mesh;
                           d.texture = b.texture;
                           d.tiling = b.state.tiling;
                           d.unlit = b.state.unlit;
                           d.receiveShadows = b.look.receive;
                           d.buffer = block.buffer;
                           d.first = first;
                           d.count = count;
                           d.detail = detail;
                           pass.opaque.push_back(std::move(d));
                       });
        };
        if (round && eye && farDetail != detail_) {
            emit(near_, &far_, -1);
            emit(far_, &near_, farDetail);
        } else {
            emit(visible_, nullptr, -1);
        }
    }
    for (const Group& g : groups_) {
        if (shadows && !g.key.casts) continue;
        for (std::uint32_t page : g.pages) {  // none in a free group
            const Block& block = blocks_[page];
            SeenRanges(visible_, nullptr, block.runs, 1, false,
                       [&](std::uint32_t first, std::uint32_t count) {
                           MergedDraw d;
                           d.vertices = block.buffer;
                           d.indices = block.indexBuffer;
                           d.first = first;
                           d.count = count;
                           if (!shadows) {
                               d.texture = g.texture;
                               d.tiling = g.key.tiling;
                               d.unlit = g.key.unlit;
                               d.receiveShadows = g.key.receive;
                           }
                           (shadows ? pass.shadowMerged : pass.merged).push_back(std::move(d));
                       });
        }
    }
}

std::size_t StaticScene::MemoryBytes() const {
    std::size_t bytes = members_.capacity() * sizeof(Member) + batches_.capacity() * sizeof(Batch) +
                        blocks_.capacity() * sizeof(Block);
    for (const Block& b : blocks_)
        bytes += b.instances.capacity() * sizeof(InstanceData) +
                 b.vertices.capacity() * sizeof(MergedVertex) +
                 b.indices.capacity() * sizeof(std::uint16_t) + b.runs.capacity() * sizeof(Run) +
                 b.members.capacity() * sizeof(std::uint32_t);
    for (const Batch& b : batches_) bytes += b.members.capacity() * sizeof(std::uint32_t);
    return bytes;
}

}  // namespace furrow
