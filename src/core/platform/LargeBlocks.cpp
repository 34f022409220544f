#include "platform/LargeBlocks.hpp"

#include <malloc.h>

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

void returnFreePagesToSystem() {
    malloc_trim(0);
}

}  // namespace quelvo
