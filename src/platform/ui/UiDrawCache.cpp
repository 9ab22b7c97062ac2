/*
 * Each drawing call describes itself with StartKey and Add, then asks Replay, which takes the next
 * slot and makes it current. After a false the caller draws between BeginRecord and EndRecord,
 * which fill that same slot, so no other Replay may come in between.
 */
#include "platform/ui/UiDrawCache.h"

#include <cstring>

namespace furrow {

bool UiDrawCache::Replay(ImDrawList& list) {
    if (next_ >= slots_.size()) slots_.resize(next_ + 1);
    current_ = next_++;
    const Slot& s = slots_[current_];
    if (!s.valid || s.key != key_) return false;
    const int vertices = static_cast<int>(s.vertices.size());
    const int indices = static_cast<int>(s.indices.size());
    // A call that drew nothing is a match too.
    if (vertices == 0) return true;
    list.PrimReserve(indices, vertices);
    // Read after PrimReserve, which may start a new vertex offset and reset the counter. Stored
    // indices count from 0, so with a base of 40 index 2 becomes 42.
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    std::memcpy(list._VtxWritePtr, s.vertices.data(), s.vertices.size() * sizeof(ImDrawVert));
    for (int i = 0; i < indices; ++i)
        list._IdxWritePtr[i] =
            static_cast<ImDrawIdx>(base + s.indices[static_cast<std::size_t>(i)]);
    list._VtxWritePtr += vertices;
    list._IdxWritePtr += indices;
    list._VtxCurrentIdx += static_cast<unsigned>(vertices);
    return true;
}

void UiDrawCache::BeginRecord(const ImDrawList& list) {
    vertices0_ = list.VtxBuffer.Size;
    indices0_ = list.IdxBuffer.Size;
    commands0_ = list.CmdBuffer.Size;
    base0_ = list._VtxCurrentIdx;
    offset0_ = list._CmdHeader.VtxOffset;
}

void UiDrawCache::EndRecord(const ImDrawList& list) {
    Slot& s = slots_[current_];
    // A call that had to start a new draw command (the list outgrew 16-bit indices) is not
    // kept: its indices do not count from its first vertex.
    s.valid = list.CmdBuffer.Size == commands0_ && list._CmdHeader.VtxOffset == offset0_ &&
              list._VtxCurrentIdx >= base0_;
    // An invalid slot never matches, so this call is drawn afresh next frame.
    if (!s.valid) return;
    s.key = key_;
    s.vertices.assign(list.VtxBuffer.Data + vertices0_, list.VtxBuffer.Data + list.VtxBuffer.Size);
    s.indices.resize(static_cast<std::size_t>(list.IdxBuffer.Size - indices0_));
    for (std::size_t i = 0; i < s.indices.size(); ++i)
        s.indices[i] =
            static_cast<ImDrawIdx>(list.IdxBuffer.Data[indices0_ + static_cast<int>(i)] - base0_);
}

}  // namespace furrow
