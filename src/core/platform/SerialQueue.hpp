#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>

#include "platform/Executor.hpp"
#include "platform/IoThreads.hpp"
#include "platform/ThreadPriority.hpp"

namespace quelvo {

// A serial queue on a thread of its own, named after `label` ("quelvo.media"; Linux keeps the
// first 15 characters). Timers are armed at absolute CLOCK_MONOTONIC deadlines and never early;
// each wake-up is as close to its deadline as the kernel allows, so within any leeway asked for.
//
// Destruction stops the thread after the item it is running: work still queued and timers still
// armed are dropped without running (their captures are released). It may happen inside the
// queue's own work: the thread then finishes that item and ends on its own instead of being joined.
// A cancelled timer never runs; its work is released at its deadline or at destruction. Work
// posted from another thread while the queue is destroyed is either queued whole before the end,
// and dropped with the rest, or the poster was already done with the queue: the end waits for a
// post in progress, which wakes the thread after queueing its work.
class SerialQueue final : public Executor {
  public:
    // Reading of one descriptor on the queue, until it is cancelled or the descriptor ends.
    class ReadWatch {
      public:
        struct State;
        explicit ReadWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
        ~ReadWatch();
        ReadWatch(const ReadWatch&) = delete;
        ReadWatch& operator=(const ReadWatch&) = delete;

        // On the queue's thread, before the descriptor is closed: `received` is never called
        // again, and the descriptor is let go without being closed. Also done by destruction,
        // which must happen there too, before the queue's.
        void cancel();

      private:
        std::shared_ptr<State> state_;
    };

    explicit SerialQueue(std::string label);
    ~SerialQueue() override;

    void post(Work work) override;
    TimerHandle postAt(Nanoseconds deadline, Work work) override;
    TimerHandle repeat(Nanoseconds first, Nanoseconds period, Nanoseconds leeway,
                       Work work) override;
    // Reads `descriptor` on the queue whenever it has bytes, at most `chunk` bytes a read, and
    // hands each read's bytes to `received` with no error. The end of the file (eof) or a failed
    // read is handed on as the error, with no bytes, and ends the reading; a read that would
    // block or is interrupted is tried again when bytes come. The descriptor stays the caller's,
    // who closes it only after cancelling the watch.
    using Received = std::function<void(std::span<const std::uint8_t>, std::error_code)>;
    std::unique_ptr<ReadWatch> readChunks(int descriptor, std::size_t chunk, Received received);

    const MonotonicClock& clock() const override { return clock_; }
    bool isCurrent() const override { return threads_.isCurrent(); }

    const std::string& label() const { return label_; }

    // Has the queue's thread run ahead of ordinary work (see ThreadPriority), first thing.
    void runAheadOfOrdinaryWork(ThreadPriority::Aim aim = ThreadPriority::Aim::realtime);

  private:
    struct Repeating;
    static void arm(std::shared_ptr<Repeating> timer, Nanoseconds deadline);

    std::string label_;
    SystemMonotonicClock clock_;
    std::mutex posting_;
    IoThreads threads_;
};

}  // namespace quelvo
