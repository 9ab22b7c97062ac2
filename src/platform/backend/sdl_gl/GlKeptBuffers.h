#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/render/RenderDevice.h"

namespace furrow {

// The buffers a renderer keeps on the device between frames (the static scene), by the numbers
// the frames name them with, and the vertex arrays that draw merged geometry from them. Needs
// the renderer's GL context current in every call.
class GlKeptBuffers {
public:
    GlKeptBuffers() = default;
    ~GlKeptBuffers();
    GlKeptBuffers(const GlKeptBuffers&) = delete;
    GlKeptBuffers& operator=(const GlKeptBuffers&) = delete;

    // Carries out a frame's writes and releases; the bytes sent.
    long long Apply(const RenderFrame& frame);
    // The GL name of a kept buffer; 0 for one never written.
    unsigned Name(KeptBuffer buffer) const;
    // A vertex array that draws MergedVertex geometry from the two; 0 if either is missing.
    unsigned MergedArray(KeptBuffer vertices, KeptBuffer indices);
    // Writes that did not fit their buffer (never sent).
    int Rejected() const { return rejected_; }

private:
    struct Entry {
        unsigned name = 0;
        std::uint32_t size = 0;
        bool indices = false;
        unsigned array = 0;           // merged geometry's vertex array (vertex buffers)
        KeptBuffer arrayIndices = 0;  // the index buffer it is set up with
    };
    void Release(KeptBuffer buffer);

    std::unordered_map<KeptBuffer, Entry> entries_;
    unsigned uploadArray_ = 0;  // index buffers are bound through a vertex array
    int rejected_ = 0;
};

}  // namespace furrow
