// Counts the program's heap allocations, so a benchmark can report how many one
// pass makes. Replacing the global allocation functions is the only way to see
// allocations made inside the component and the standard library.
#include "allocation_count.hpp"

#include <cstdlib>
#include <new>

namespace veltra::bench {
namespace {

// Per thread and plain: an atomic add would put a locked instruction into every
// allocation of the passes being timed. A pass runs on one thread and reads its
// own count.
constinit thread_local std::uint64_t allocations = 0;

void* Allocate(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t Allocations() { return allocations; }

}  // namespace veltra::bench

void* operator new(std::size_t size) { return veltra::bench::Allocate(size); }
void* operator new[](std::size_t size) { return veltra::bench::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
