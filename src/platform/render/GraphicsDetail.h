#pragma once

// Shared by the files of Graphics; not for other code.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"

namespace furrow {
namespace graphics_detail {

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

}  // namespace graphics_detail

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
    std::unordered_map<graphics_detail::BatchKey, LookSlot, graphics_detail::BatchKeyHash> lookOf;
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

}  // namespace furrow
