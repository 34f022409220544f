#include "platform/LargeBlocks.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace quelvo {
namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// As a segment's encoders do on their thread: many blocks under the mapping threshold, freed
// while a later one stays, so that the free space is inside the arena rather than at its top.
TEST(LargeBlocksTest, FreePagesLeftInsideAThreadsArenaGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own allocator keeps no glibc arenas";
#endif
    constexpr std::size_t blockBytes = 64 * 1024;
    constexpr std::size_t blockCount = 512;  // 32 MiB
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void* kept = nullptr;
    std::thread([&] {
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < blockCount; ++i) {
            blocks.push_back(allocate(blockBytes));
            std::memset(blocks.back(), 0x5a, blockBytes);
        }
        kept = allocate(blockBytes);
        for (void* block : blocks) std::free(block);
    }).join();
    const double before = residentMegabytes();
    returnFreePagesToSystem();
    EXPECT_LT(residentMegabytes(), before - 24.0);
    std::free(kept);
}

// Segments that end together trim at once, and under a sanitizer's allocator the first trim is
// the one that sets up glibc's arenas: none may read them half made.
TEST(LargeBlocksTest, TrimsAtOnceAreSafeFromTheFirst) {
    std::atomic<bool> go{false};
    std::vector<std::thread> trims;
    for (int i = 0; i < 16; ++i) {
        trims.emplace_back([&go] {
            while (!go.load()) std::this_thread::yield();
            returnFreePagesToSystem();
        });
    }
    go.store(true);
    for (std::thread& trim : trims) trim.join();
}

}  // namespace
}  // namespace quelvo
