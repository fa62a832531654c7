#pragma once
// Heap allocations made by the calling thread so far. The bench executable replaces the global operator
// new to count them, so a benchmark can report allocations per operation.
#include <cstdint>

namespace bench {

std::uint64_t allocation_count();

}  // namespace bench
