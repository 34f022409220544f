#pragma once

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
    explicit SerialQueue(std::string label);
    ~SerialQueue() override = default;

    void post(Work work) override;
    TimerHandle postAt(Nanoseconds deadline, Work work) override;
    TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                       Work work) override;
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
