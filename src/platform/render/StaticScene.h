#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderDevice.h"

namespace furrow {

class MeshRenderer;
struct Frustum;
struct Material;

// The renderers that stand still, kept on the graphics device so that a frame costs the same
// whatever their number:
// - they are grouped into square chunks of the ground, culled as one;
// - renderers of one mesh and material that are many (a field's cells) keep their instances
//   in one buffer, chunk by chunk, so a view of the whole field is one draw; the few of a kind
//   (decoration) are merged into pages of pre-placed geometry, one draw per texture;
// - instanced round meshes in chunks far from the eye are drawn with a coarser cut;
// - only what changed is sent: a renderer that moves, changes its look or leaves rewrites its
//   own bytes (a leaving one is collapsed to a point); a buffer is laid out again only when it
//   has filled up or is half empty.
// A renderer that keeps moving is handed back to be drawn as it is each frame. Only opaque
// renderers are kept: blended ones are sorted by distance every frame.
class StaticScene {
public:
    StaticScene();
    ~StaticScene();
    StaticScene(const StaticScene&) = delete;
    StaticScene& operator=(const StaticScene&) = delete;

    // False for a renderer that cannot be kept (blended); nothing changes then.
    bool Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    // Its placement changed in this frame (counted by Prepare); false once it keeps moving:
    // it has then left the static scene.
    bool Moved(MeshRenderer& r);
    // Its look changed; false when it can no longer be kept: it has then left.
    bool Restyled(MeshRenderer& r);

    // Once a frame before the passes: picks up changed materials (renderers that cannot be
    // kept any more land in `left`), lays out what must be, and queues the bytes to send.
    void Prepare(RenderFrame& frame, std::vector<MeshRenderer*>& left);
    // Draws of everything in the frustum of a camera at `eye` (round meshes far from it coarser),
    // or of the sun for the shadows.
    void AddDraws(const Frustum& view, const glm::vec3& eye, CameraPass& pass);
    void AddShadowDraws(const Frustum& light, CameraPass& pass);

    std::size_t Count() const { return count_; }
    // Bytes of the instances and merged geometry it keeps, and of its records of them.
    std::size_t MemoryBytes() const;
    // Changes whenever a shadow of what is kept may have changed (a caster placed, moved or
    // gone); not for colours.
    std::uint64_t CasterRevision() const { return casterRevision_; }
    // Metres along a side of a chunk.
    static constexpr float kChunkSize = 16.0f;
    // Metres from the eye to a chunk beyond which its round meshes are drawn coarser.
    static constexpr float kFarDistance = 50.0f;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // What a renderer is drawn with: renderers alike in all of it share a batch.
    struct Look {
        const Material* material = nullptr;
        PrimitiveMesh mesh = PrimitiveMesh::Box;
        bool receive = true;
        bool casts = true;
        bool operator==(const Look&) const = default;
    };
    struct LookHash {
        std::size_t operator()(const Look& l) const;
    };
    // The fields of a material that a batch was laid out with.
    struct MaterialState {
        glm::vec4 color{1.0f};
        const Texture* texture = nullptr;
        int textureVersion = 0;
        glm::vec2 tiling{1.0f};
        bool unlit = false;
        bool operator==(const MaterialState&) const = default;
    };
    // Merged geometry draws together when it shares these.
    struct MergeKey {
        const Texture* texture = nullptr;
        glm::vec2 tiling{1.0f};
        bool unlit = false;
        bool receive = true;
        bool casts = true;
        bool operator==(const MergeKey&) const = default;
    };
    struct MergeKeyHash {
        std::size_t operator()(const MergeKey& k) const;
    };
    struct Chunk {
        glm::ivec2 cell{0};
        std::uint64_t order = 0;  // along a curve that keeps neighbours near each other
        glm::vec3 min{0.0f}, max{0.0f};
        bool empty = true;
    };
    // Elements (instances, or indices of merged geometry) of one chunk, one after another. An
    // instanced run keeps its live members at its front: one that leaves gives its place to
    // the run's last, and one that joins takes the first place behind them; only the live
    // ones are drawn.
    struct Run {
        std::uint32_t chunk = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t live = 0;  // members not collapsed
    };
    // Stretches of a kept buffer to send in a frame: few, and apart (near ones join).
    struct Spans {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> list;  // [first, end), elements
        void Add(std::uint32_t first, std::uint32_t end);
    };
    // One kept buffer: a batch's instances, or a page of merged geometry and its indices.
    struct Block {
        bool merged = false;
        bool inUse = false;
        KeptBuffer buffer = 0, indexBuffer = 0;
        std::vector<InstanceData> instances;
        std::vector<MergedVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::uint32_t capacity = 0, indexCapacity = 0;  // elements the kept buffers hold
        std::vector<Run> runs;
        std::vector<std::uint32_t> slots;         // instanced: the member at each instance
        std::vector<std::uint32_t> members;       // placed or waiting for the layout
        std::uint32_t live = 0, liveIndices = 0;  // elements of the members
        std::uint32_t dead = 0;                   // elements of members that left
        bool layout = false;                      // to be laid out again before the frame
        bool resized = false;                     // laid out to a new capacity
        bool queued = false;                      // in dirtyBlocks_
        Spans dirty;                              // instances or vertices
        Spans indexDirty;                         // indices
        std::uint32_t owner = 0;                  // batch (instances) or merge group (pages)
    };
    struct Batch {
        bool inUse = false;
        Look look;
        MaterialState state;
        std::shared_ptr<const Texture> texture;
        std::vector<std::uint32_t> members;
        std::uint64_t vertices = 0;  // of all members' meshes
        bool instanced = false;
        std::uint32_t block = 0;  // when instanced
        std::uint32_t group = 0;  // when merged
    };
    struct Group {
        bool inUse = false;
        MergeKey key;
        std::shared_ptr<const Texture> texture;
        std::vector<std::uint32_t> pages;  // blocks
        std::uint32_t batches = 0;
    };
    struct Member {
        MeshRenderer* renderer = nullptr;         // null: a free slot
        PrimitiveMesh mesh = PrimitiveMesh::Box;  // as it joined (the renderer's may change)
        std::uint32_t batch = 0;
        std::uint32_t inBatch = 0;
        std::uint32_t block = kNone;
        std::uint32_t inBlock = 0;
        bool placed = false;        // written into its block
        std::uint32_t run = 0;      // of its block
        std::uint32_t at = 0;       // first instance or vertex
        std::uint32_t indexAt = 0;  // first index (merged)
        std::uint32_t chunk = 0;
        InstanceData instance;
        float radius = 0.0f;
        std::uint64_t movedFrame = 0;  // last frame it moved in
        std::uint8_t moves = 0;        // moves in quick succession
    };

    Look LookOf(const MeshRenderer& r) const;
    const MeshData& MeshOf(PrimitiveMesh mesh) const;  // at the detail in use
    void Redetail(int detail, std::vector<MeshRenderer*>& left);
    void FreeGroupIfEmpty(std::uint32_t group);
    static MaterialState StateOf(const Material* m);
    std::uint32_t ChunkAt(const glm::vec3& position);
    void Grow(std::uint32_t chunk, const glm::vec3& centre, float radius);
    void Measure(Member& m);
    std::uint32_t NewBlock(bool merged, std::uint32_t owner);
    void FreeBlock(std::uint32_t block);
    std::uint32_t BatchFor(const Look& look, const MeshRenderer& r);
    void FreeBatch(std::uint32_t batch);
    std::uint32_t GroupFor(const Batch& batch);
    // Joins a member to the block it belongs in (its batch's, or a page with room), written
    // at once where there is room, else at the next layout.
    void Place(std::uint32_t id);
    void Unplace(std::uint32_t id);
    void Append(Block& b, std::uint32_t id);
    void Collapse(Block& b, Member& m);
    // Writes the member's instance again; `placed`: its placement changed, not its colour.
    void Rewrite(Block& b, Member& m, bool placed);
    void CasterChanged(const Block& b);
    void LayOut(Block& b);
    void SwitchMode(Batch& batch, bool instanced);
    void Join(std::uint32_t id);   // into its batch's block or group
    void Leave(std::uint32_t id);  // from its block
    static void Dirty(Block& b, std::uint32_t first, std::uint32_t end);
    static void DirtyIndices(Block& b, std::uint32_t first, std::uint32_t end);
    void QueueWrites(Block& b, RenderFrame& frame);
    void See(const Frustum& frustum);
    void Draws(const Frustum& frustum, const glm::vec3* eye, CameraPass& pass);

    std::vector<Member> members_;
    std::vector<std::uint32_t> freeMembers_;
    std::vector<Batch> batches_;
    std::vector<std::uint32_t> freeBatches_;
    std::unordered_map<Look, std::uint32_t, LookHash> batchOf_;
    std::vector<Group> groups_;
    std::unordered_map<MergeKey, std::uint32_t, MergeKeyHash> groupOf_;
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> freeBlocks_;
    std::vector<std::uint32_t> dirtyBlocks_;
    std::vector<KeptBuffer> released_;
    KeptBuffer nextBuffer_ = 1;
    std::vector<Chunk> chunks_;
    std::unordered_map<std::uint64_t, std::uint32_t> chunkOf_;
    std::vector<std::uint8_t> visible_;     // by chunk, for the pass being built
    std::vector<std::uint8_t> near_, far_;  // the seen chunks by distance from the eye
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;  // layout scratch
    std::vector<std::uint32_t> scratch_;
    std::uint64_t frame_ = 1;
    std::size_t count_ = 0;
    int detail_ = kFinestMeshDetail;  // of the primitive meshes laid out
    std::uint64_t casterRevision_ = 1;
};

}  // namespace furrow
