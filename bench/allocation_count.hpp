// Heap allocations made by this thread so far (every operator new counts).
#pragma once

#include <cstdint>

namespace veltra::bench {

std::uint64_t Allocations();

}  // namespace veltra::bench
