#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Clock.hpp"

namespace quelvo {

using Work = std::function<void()>;

// Handle of delayed or repeating work. Cancelling on the executor's own thread guarantees the
// work does not start again; from another thread it stops every run that has not begun yet.
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled)
        : cancelled_(std::move(cancelled)) {}

    void cancel() {
        if (cancelled_) cancelled_->store(true);
    }
    bool active() const { return cancelled_ && !cancelled_->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// A sequence of work: everything posted runs one item at a time, in order. Deadlines are read on
// the executor's own monotonic clock, so a test executor with virtual time drives timers too.
// An executor outlives everything that posts to it; work must not let exceptions escape.
class Executor {
  public:
    virtual ~Executor() = default;

    virtual void post(Work work) = 0;
    virtual TimerHandle postAt(Nanoseconds deadline, Work work) = 0;
    TimerHandle postAfter(Nanoseconds delay, Work work) {
        return postAt(clock().now() + delay, std::move(work));
    }

    // Fires at first, first + period, first + 2 * period, ...: absolute deadlines, so a 30 Hz
    // clock never drifts. A wake-up later than several deadlines fires once and goes on with the
    // next deadline still ahead. `leeway` is how late a wake-up may be to save power.
    virtual TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                               Work work) = 0;

    virtual const MonotonicClock& clock() const = 0;

    // True while the calling thread is running this executor's work.
    virtual bool isCurrent() const = 0;
};

// The first deadline of first, first + period, ... that lies after `now`: where a repeating timer
// goes on after a wake-up, however late, so that it never drifts and fires once per wake-up.
inline Nanoseconds nextDeadlineAfter(Nanoseconds first, Nanoseconds period, Nanoseconds now) {
    if (now < first) return first;
    return first + ((now - first) / period + 1) * period;
}

}  // namespace quelvo
