#pragma once

#include <cstdint>

namespace furrow {

// Heap allocations (any form of operator new) made by the calling thread so far: what a frame
// allocates is the difference across it. A program that asks for the count has its global
// operator new counting, at the cost of one increment each.
std::uint64_t HeapAllocations();
// False where nothing is counted: under the address sanitizer, which keeps operator new for its
// own checks.
bool HeapAllocationsCounted();

}  // namespace furrow
