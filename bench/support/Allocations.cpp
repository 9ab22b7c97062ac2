/*
 * Forwards the engine's heap allocation count, so callers subtract two readings taken around their
 * loop.
 */
#include "support/Allocations.h"

#include "platform/engine/HeapCount.h"

namespace furrow::bench {

std::uint64_t AllocationCount() {
    return HeapAllocations();
}

}  // namespace furrow::bench
