#pragma once

// Replaces the global allocator with one that counts, for benchmarks that report what a step
// allocates. Include it in exactly one file of a benchmark program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace quelvo::bench {

inline std::atomic<std::size_t> allocationCount{0};
inline std::atomic<std::size_t> allocatedBytes{0};

}  // namespace quelvo::bench

[[gnu::noinline]] void* operator new(std::size_t size) {
    quelvo::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    quelvo::bench::allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
