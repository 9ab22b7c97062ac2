#pragma once

// The world's own bookkeeping, shared by its source files; not for other code.
#include <cstdint>
#include <list>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sequence.h"

namespace furrow {

// A timed sequence as the world keeps it, in start order, and linked into its owner's list.
struct SequenceSlot {
    Ref<Component> owner;
    Component* linkedTo = nullptr;  // the owner whose list holds it; null once unlinked
    SequenceSlot* prevOfOwner = nullptr;
    SequenceSlot* nextOfOwner = nullptr;
    std::list<SequenceSlot>::iterator self;
    SequenceId id = 0;
    Sequence::Handle top;
    Sequence::Handle leaf;
    bool running = false;
    bool cancelled = false;
};

// A repeating or one-off timed call of a registered operation, kept the same way.
struct InvokeSlot {
    Ref<Component> owner;
    Component* linkedTo = nullptr;
    InvokeSlot* prevOfOwner = nullptr;
    InvokeSlot* nextOfOwner = nullptr;
    std::string op;
    double next = 0.0;
    float rate = -1.0f;  // < 0: once
    std::int64_t startFrame = 0;
    bool cancelled = false;
};

namespace world_detail {

enum TickList { kFrame = 0, kFixed = 1, kLate = 2 };

}  // namespace world_detail

}  // namespace furrow
