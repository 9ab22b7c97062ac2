#pragma once

#include <cstdint>
#include <vector>

struct ImDrawData;

namespace furrow {

// What of the interface's drawing a device must send in a frame: each draw list is compared
// with the one at its place last frame, and only the bytes that differ are to be sent (a still
// interface sends nothing; a changing label, the stretch of its list from the label on). The
// device keeps one vertex and one index buffer per place.
class UiUploads {
public:
    struct Range {
        std::uint32_t offset = 0;  // bytes
        std::uint32_t length = 0;
    };
    struct Buffer {
        std::uint32_t size = 0;      // bytes of the list now
        std::uint32_t capacity = 0;  // bytes the device's buffer holds
        bool resized = false;        // the device makes its buffer anew at `capacity`
        Range send;                  // what to send of the list
    };
    struct List {
        Buffer vertices, indices;
    };

    // Compares the frame's lists with last frame's and keeps them for the next.
    void Update(const ImDrawData& data);
    // By the list's place in the frame's draw data.
    const std::vector<List>& Lists() const { return lists_; }
    long long Bytes() const { return bytes_; }  // to send this frame
    // The next frame sends everything (the device's buffers were lost).
    void Forget();

private:
    struct Held {
        std::vector<unsigned char> bytes;
        std::uint32_t capacity = 0;
    };
    static Buffer Compare(const unsigned char* now, std::uint32_t size, Held& held);
    std::vector<Held> heldVertices_, heldIndices_;
    std::vector<List> lists_;
    long long bytes_ = 0;
};

}  // namespace furrow
