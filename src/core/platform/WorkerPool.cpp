/*
 * Queues work on a set of named threads.
 */
#include "platform/WorkerPool.hpp"

#include <algorithm>

#include <asio/post.hpp>

namespace quelvo {

// At least one thread, since with none the posted work would never run.
WorkerPool::WorkerPool(std::size_t threads, const std::string& label)
    : threads_(label, std::max<std::size_t>(threads, 1)) {}

void WorkerPool::post(Work work) {
    asio::post(threads_.context(), std::move(work));
}

}  // namespace quelvo
