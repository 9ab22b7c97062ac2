#include "platform/ui/UiUploads.h"

#include <imgui.h>

#include <algorithm>

namespace furrow {
// The stretch of the list that differs from what the device holds: from the first byte that
// differs to the last one when the size is the same, else to the end; all of it into a buffer
// made anew when it outgrows the one there (by half again, so growing costs little).
UiUploads::Buffer UiUploads::Compare(const unsigned char* now, std::uint32_t size, Held& held) {
    Buffer b;
    b.size = size;
    std::vector<unsigned char>& before = held.bytes;
    if (size > held.capacity) {
        held.capacity = std::max<std::uint32_t>(4096, size + size / 2);
        b.resized = true;
        b.send = {0, size};
    } else {
        const std::size_t common = std::min<std::size_t>(size, before.size());
        const auto first =
            static_cast<std::uint32_t>(std::mismatch(now, now + common, before.data()).first - now);
        std::uint32_t end = size;
        if (size == before.size())
            while (end > first && now[end - 1] == before[end - 1]) --end;
        b.send = {first, end - first};
    }
    b.capacity = held.capacity;
    if (b.send.length > 0 || size != before.size()) before.assign(now, now + size);
    return b;
}

void UiUploads::Update(const ImDrawData& data) {
    const auto count = static_cast<std::size_t>(std::max(data.CmdListsCount, 0));
    if (heldVertices_.size() < count) {
        heldVertices_.resize(count);
        heldIndices_.resize(count);
    }
    lists_.resize(count);
    bytes_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ImDrawList& l = *data.CmdLists[i];
        List& out = lists_[i];
        out.vertices = Compare(reinterpret_cast<const unsigned char*>(l.VtxBuffer.Data),
                               static_cast<std::uint32_t>(l.VtxBuffer.Size * sizeof(ImDrawVert)),
                               heldVertices_[i]);
        out.indices = Compare(reinterpret_cast<const unsigned char*>(l.IdxBuffer.Data),
                              static_cast<std::uint32_t>(l.IdxBuffer.Size * sizeof(ImDrawIdx)),
                              heldIndices_[i]);
        bytes_ += out.vertices.send.length + out.indices.send.length;
    }
}

void UiUploads::Forget() {
    heldVertices_.clear();
    heldIndices_.clear();
}

}  // namespace furrow
