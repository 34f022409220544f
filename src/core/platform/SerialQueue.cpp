#include "platform/SerialQueue.hpp"

#include <algorithm>
#include <vector>

#include <asio/buffer.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

namespace quelvo {
namespace {

// libstdc++ reads steady_clock from CLOCK_MONOTONIC in nanoseconds, so our host-clock deadlines
// convert without loss (a test checks the two clocks agree).
static_assert(std::is_same_v<std::chrono::steady_clock::duration, Nanoseconds>);

std::chrono::steady_clock::time_point steadyTime(Nanoseconds hostTime) {
    return std::chrono::steady_clock::time_point(hostTime);
}

}  // namespace

struct SerialQueue::Repeating {
    Repeating(asio::io_context& context, Nanoseconds first, Nanoseconds period, Work work)
        : timer(context), first(first), period(period), work(std::move(work)) {}

    asio::steady_timer timer;
    const Nanoseconds first;
    const Nanoseconds period;
    const Work work;
    const std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), threads_(label_, 1) {}

SerialQueue::~SerialQueue() {
    // A post from another thread may still be waking the queue's thread after its work ran.
    std::lock_guard finished(posting_);
}

void SerialQueue::runAheadOfOrdinaryWork(ThreadPriority::Aim aim) {
    post([label = label_, aim] { ThreadPriority::raiseThisThread(label, aim); });
}

void SerialQueue::post(Work work) {
    std::lock_guard guard(posting_);
    asio::post(threads_.context(), std::move(work));
}

TimerHandle SerialQueue::postAt(Nanoseconds deadline, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The handler owns its timer, so dropping the handler (at destruction) frees both.
    auto timer = std::make_shared<asio::steady_timer>(threads_.context(), steadyTime(deadline));
    timer->async_wait([timer, cancelled, work = std::move(work)](const asio::error_code& error) {
        if (!error && !cancelled->load()) work();
    });
    return TimerHandle(cancelled);
}

TimerHandle SerialQueue::repeat(Nanoseconds first, Nanoseconds period, Nanoseconds, Work work) {
    auto timer = std::make_shared<Repeating>(threads_.context(), first,
                                             std::max(period, Nanoseconds{1}), std::move(work));
    TimerHandle handle(timer->cancelled);
    arm(std::move(timer), first);
    return handle;
}

struct SerialQueue::ReadWatch::State {
    State(asio::io_context& context, int descriptor, std::size_t chunk, Received received)
        : descriptor(context, descriptor), buffer(chunk), received(std::move(received)) {}
    // Released, never closed: the descriptor belongs to the watch's caller.
    ~State() { release(); }
    void release() {
        if (descriptor.is_open()) descriptor.release();
    }

    // A read of its own, rather than a readiness wait: the reactor reports edges, so bytes
    // left over by a read or come while no wait was pending would raise no event, while a read
    // is first tried at once.
    static void read(std::shared_ptr<State> state) {
        State& reading = *state;
        reading.descriptor.async_read_some(
            asio::buffer(reading.buffer),
            [state = std::move(state)](const asio::error_code& error, std::size_t count) {
                if (state->cancelled || error == asio::error::operation_aborted) return;
                if (error) {
                    state->cancelled = true;
                    state->received({}, error);
                    return;
                }
                state->received(std::span(state->buffer.data(), count), {});
                if (!state->cancelled) read(state);
            });
    }

    asio::posix::stream_descriptor descriptor;
    std::vector<std::uint8_t> buffer;
    const Received received;
    bool cancelled = false;
};

SerialQueue::ReadWatch::~ReadWatch() {
    cancel();
}

void SerialQueue::ReadWatch::cancel() {
    if (!state_) return;
    state_->cancelled = true;
    // Let go now, while the number is still the caller's descriptor: the last hold on the state
    // (a pending read, which ends with operation_aborted) may go after the caller has closed it
    // and the number names another descriptor.
    state_->release();
}

std::unique_ptr<SerialQueue::ReadWatch> SerialQueue::readChunks(int descriptor, std::size_t chunk,
                                                                Received received) {
    auto state = std::make_shared<ReadWatch::State>(threads_.context(), descriptor, chunk,
                                                    std::move(received));
    ReadWatch::State::read(state);
    return std::make_unique<ReadWatch>(std::move(state));
}

void SerialQueue::arm(std::shared_ptr<Repeating> timer, Nanoseconds deadline) {
    Repeating& repeating = *timer;
    repeating.timer.expires_at(steadyTime(deadline));
    repeating.timer.async_wait([timer = std::move(timer)](const asio::error_code& error) {
        if (error || timer->cancelled->load()) return;
        // Re-armed from the schedule, never from "now": a late wake-up fires once and the next
        // deadline is the first one still ahead.
        arm(timer, nextDeadlineAfter(timer->first, timer->period, SystemMonotonicClock().now()));
        timer->work();
        if (timer->cancelled->load()) timer->timer.cancel();
    });
}

}  // namespace quelvo
