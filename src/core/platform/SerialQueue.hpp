#pragma once

#include <memory>
#include <string>

#include "platform/Executor.hpp"
#include "platform/IoThreads.hpp"

namespace quelvo {

// A serial queue on a thread of its own, named after `label` ("quelvo.media"; Linux keeps the
// first 15 characters). Timers are armed at absolute CLOCK_MONOTONIC deadlines and never early;
// each wake-up is as close to its deadline as the kernel allows, so within any leeway asked for.
//
// Destruction stops the thread after the item it is running: work still queued and timers still
// armed are dropped without running (their captures are released). It may happen inside the
// queue's own work: the thread then finishes that item and ends on its own instead of being joined.
// A cancelled timer never runs; its work is released at its deadline or at destruction.
class SerialQueue final : public Executor {
  public:
    // Watch of one descriptor that the queue reports readable (or hung up) until cancelled.
    class ReadWatch {
      public:
        struct State;
        explicit ReadWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
        ~ReadWatch();
        ReadWatch(const ReadWatch&) = delete;
        ReadWatch& operator=(const ReadWatch&) = delete;

        // On the queue's thread: `ready` never runs again, and the descriptor is let go
        // without being closed. Also done by destruction, which must happen there too.
        void cancel();

      private:
        std::shared_ptr<State> state_;
    };

    explicit SerialQueue(std::string label);
    ~SerialQueue() override = default;

    void post(Work work) override;
    TimerHandle postAt(Nanoseconds deadline, Work work) override;
    TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                       Work work) override;
    // Runs `ready` on the queue each time `descriptor` has bytes to read or has hung up. The
    // descriptor stays the caller's, who closes it only after cancelling the watch.
    std::unique_ptr<ReadWatch> watchReadable(int descriptor, Work ready);

    const MonotonicClock& clock() const override { return clock_; }
    bool isCurrent() const override { return threads_.isCurrent(); }

    const std::string& label() const { return label_; }

  private:
    struct Repeating;
    static void arm(std::shared_ptr<Repeating> timer, Nanoseconds deadline);

    std::string label_;
    SystemMonotonicClock clock_;
    IoThreads threads_;
};

}  // namespace quelvo
