/*
 * Resolves weak handles through one process-wide slot table: a slot and generation lead to an
 * object only while the slot still has that generation. Invalidation clears the target and moves
 * the generation on, which lets a later object reuse the slot without reviving old handles.
 */
#include "platform/engine/Ref.h"

namespace furrow {
namespace {

struct Slot {
    EngineObject* target = nullptr;
    std::uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stands for "no target"
    std::vector<std::uint32_t> free;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

EngineObject::EngineObject() {
    SlotTable& t = Table();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[slot_].target = this;
    generation_ = t.slots[slot_].generation;
}

void EngineObject::Invalidate() {
    Slot& s = Table().slots[slot_];
    if (s.target != this) return;
    s.target = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // wrapped: never hand out generation 0
}

bool EngineObject::Invalidated() const {
    return Table().slots[slot_].target != this;
}

EngineObject::~EngineObject() {
    Invalidate();
    // Freed after Invalidate, so the next owner starts on a new generation: a Ref holding (5, 1)
    // fails against slot 5 at generation 2.
    Table().free.push_back(slot_);
}

EngineObject* EngineObject::Lookup(std::uint32_t slot, std::uint32_t generation) {
    const SlotTable& t = Table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.target : nullptr;
}

}  // namespace furrow
