#include "platform/LargeBlocks.hpp"

#include <malloc.h>
#include <sys/prctl.h>

#include <mutex>
#include <thread>

namespace quelvo {

namespace {

constexpr int largeBlockBytes = 128 * 1024;

}  // namespace

void returnLargeBlocksToSystem() {
    static std::once_flag applied;
    // Setting the threshold explicitly also turns off glibc's sliding of it.
    std::call_once(applied, [] { mallopt(M_MMAP_THRESHOLD, largeBlockBytes); });
    std::thread(returnFreePagesToSystem).detach();
}

void keepPagesSmall() {
    static std::once_flag applied;
    // Where the kernel refuses, the pages stay as the system has them.
    std::call_once(applied, [] { ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); });
}

void returnFreePagesToSystem() {
    // One trim at a time. Where glibc's allocator is not yet in use (under a sanitizer's own), the
    // first trim sets up its arenas, and a second at once would walk them half made.
    static std::mutex trimming;
    const std::lock_guard lock(trimming);
    malloc_trim(0);
}

}  // namespace quelvo
