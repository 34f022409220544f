#pragma once

#include <atomic>
#include <memory>

#include "platform/Executor.hpp"

typedef struct _GMainContext GMainContext;

namespace quelvo {

// The executor of the application's main thread: work runs from the GLib main loop that iterates
// `context` (the default one when none is given), so the user interface, the models and their
// results share one thread. Posts are safe from any thread and run in order; timers become ready
// at absolute CLOCK_MONOTONIC deadlines (GLib's monotonic time), never early.
//
// Models take a plain `Executor&`: this one in the application, a ManualExecutor in tests.
// Work still pending when the executor is destroyed is dropped. A cancelled timer never runs;
// its work is released at its deadline.
class GLibMainExecutor final : public Executor {
  public:
    explicit GLibMainExecutor(GMainContext* context = nullptr);
    ~GLibMainExecutor() override;
    GLibMainExecutor(const GLibMainExecutor&) = delete;
    GLibMainExecutor& operator=(const GLibMainExecutor&) = delete;

    void post(Work work) override;
    TimerHandle postAt(Nanoseconds deadline, Work work) override;
    TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                       Work work) override;
    const MonotonicClock& clock() const override { return clock_; }
    // True on the thread that owns the context, that is, the one running its main loop.
    bool isCurrent() const override;

  private:
    TimerHandle attach(Nanoseconds deadline, Nanoseconds period, Work work);

    GMainContext* context_;
    SystemMonotonicClock clock_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace quelvo
