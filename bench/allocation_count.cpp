// Counts the program's heap allocations, so a benchmark can report how many one
// pass makes. Replacing the global allocation functions is the only way to see
// allocations made inside the component and the standard library.
#include "allocation_count.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace veltra::bench {
namespace {

constinit std::atomic<std::uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }

}  // namespace veltra::bench

void* operator new(std::size_t size) { return veltra::bench::Allocate(size); }
void* operator new[](std::size_t size) { return veltra::bench::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
