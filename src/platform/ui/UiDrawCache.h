#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <imgui.h>
#include <glm/glm.hpp>

namespace furrow {

// What the interface's painters keep from one frame to the next: working buffers, so that a
// steady frame allocates nothing, and the geometry each drawing call made. The n-th call of a
// frame is compared with the n-th call of the frame before (what was drawn, where, in which
// colour); when they match, the stored vertices are copied instead of being tessellated and
// laid out again. An interface that changes in one place redraws that place only; one that
// changes its order redraws once and is steady again.
class UiDrawCache {
public:
    void BeginFrame() { next_ = 0; }

    // The next call's description, field by field (no padding bytes).
    void StartKey(std::uint8_t kind) {
        key_.clear();
        key_.push_back(kind);
    }
    template <class T>
    void Add(const T& value) {
        AddBytes(&value, sizeof(T));
    }
    void AddBytes(const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        key_.insert(key_.end(), b, b + size);
    }

    // Appends what the matching call drew last frame and returns true; false when the call
    // differs, which it must then draw between BeginRecord and EndRecord.
    bool Replay(ImDrawList& list);
    void BeginRecord(const ImDrawList& list);
    void EndRecord(const ImDrawList& list);

    // Working buffers of the painters.
    std::vector<glm::vec2> outline, clipped, band;
    std::vector<glm::vec4> colors;
    std::vector<ImVec2> screen;
    std::vector<std::pair<float, glm::vec2>> around;
    std::vector<std::pair<const char*, const char*>> lines;

private:
    struct Slot {
        std::vector<unsigned char> key;
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;  // from the call's first vertex
        bool valid = false;
    };
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    std::size_t current_ = 0;
    std::vector<unsigned char> key_;
    // The list as the call being recorded found it.
    int vertices0_ = 0, indices0_ = 0, commands0_ = 0;
    unsigned base0_ = 0, offset0_ = 0;
};

}  // namespace furrow
