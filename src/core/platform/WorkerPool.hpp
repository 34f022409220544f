#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/Executor.hpp"
#include "platform/IoThreads.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

// Threads for blocking calls (secret store, file inspection) that must not hold up a serial
// queue or the main loop. Work runs on any worker, in no promised order. Results go back to the
// owner's executor: `runOn` below, or `onPool` in a task. Destruction waits for running work and
// drops work still queued.
class WorkerPool {
  public:
    explicit WorkerPool(std::size_t threads, const std::string& label = "quelvo.worker");

    void post(Work work);
    bool isCurrent() const { return threads_.isCurrent(); }

  private:
    IoThreads threads_;
};

// Runs `work` on the pool and then `reply(Outcome)` on `replyTo`, with the value `work` returned
// or the exception it threw. Wrap `reply` in a WeakOwner to drop results for a gone owner.
template <typename F, typename Reply>
void runOn(WorkerPool& pool, F work, Executor& replyTo, Reply reply) {
    pool.post([work = std::move(work), &replyTo, reply = std::move(reply)]() mutable {
        replyTo.post([outcome = OutcomeOf<F&>::of(work), reply = std::move(reply)]() mutable {
            reply(std::move(outcome));
        });
    });
}

}  // namespace quelvo
