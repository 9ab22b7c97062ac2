#pragma once

#include <cstdint>

namespace furrow::bench {

// Heap allocations made by this thread so far (every operator new counts), so a benchmark can
// report how many one iteration makes.
std::uint64_t AllocationCount();

}  // namespace furrow::bench
