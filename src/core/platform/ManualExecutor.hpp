#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/Executor.hpp"

namespace quelvo {

// An executor on virtual time for tests: nothing runs until the test says so, and time moves
// only by `advance`. Work may be posted from any thread (a network worker's completion, say);
// `waitForWork` lets a test block until such a post arrives.
class ManualExecutor final : public Executor, public MonotonicClock {
  public:
    explicit ManualExecutor(Nanoseconds start = std::chrono::seconds(1000));

    void post(Work work) override;
    TimerHandle postAt(Nanoseconds deadline, Work work) override;
    TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                       Work work) override;
    const MonotonicClock& clock() const override { return *this; }
    bool isCurrent() const override;

    Nanoseconds now() const override;

    // Runs every item that is due now, including items that those items post. Returns how many ran.
    std::size_t runUntilIdle();
    // Moves time forward, running each timer at its own deadline, in deadline order.
    std::size_t advance(Nanoseconds by);
    std::size_t advanceTo(Nanoseconds time);

    // Blocks (on real time) until some work is due now or `timeout` passes; true when work is due.
    bool waitForWork(std::chrono::milliseconds timeout);
    // Runs due work as it arrives until `done` holds or `timeout` (real time) passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::size_t pendingCount() const;

  private:
    struct Item {
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
        Nanoseconds period{0};
    };
    using Key = std::pair<Nanoseconds, std::uint64_t>;

    TimerHandle schedule(Nanoseconds deadline, Nanoseconds period, Work work);
    bool runOneDueAt(Nanoseconds limit);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::multimap<Key, Item> items_;
    std::uint64_t sequence_ = 0;
    Nanoseconds now_;
    std::thread::id runningThread_;
};

}  // namespace quelvo
