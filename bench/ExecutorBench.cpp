// Cost of the media queue itself, against the budget it serves: one frame tick of the 30 Hz
// clock is 33,333,333 ns, in which the queue also renders, mixes and hands frames on. A post, its
// hop to the queue's thread and a timer's lateness should each stay in microseconds, well under
// a thousandth of a tick; the "of_tick" counters give each figure as a share of that budget.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/SerialQueue.hpp"

namespace {

using quelvo::Nanoseconds;
using quelvo::SerialQueue;

constexpr double kTickNanoseconds = 33'333'333.0;

void waitUntilSet(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_acquire)) std::this_thread::yield();
}

void drain(SerialQueue& queue) {
    std::promise<void> drained;
    queue.post([&] { drained.set_value(); });
    drained.get_future().wait();
}

// From one post to its start on the queue's thread, the queue idle (asleep) before each.
void BM_SerialQueuePostToRun(benchmark::State& state) {
    SerialQueue queue("quelvo.bench");
    double totalShare = 0;
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        Nanoseconds startedAt{0};
        const Nanoseconds postedAt = queue.clock().now();
        queue.post([&] {
            startedAt = queue.clock().now();
            ran.store(true, std::memory_order_release);
        });
        waitUntilSet(ran);
        const double latency = static_cast<double>((startedAt - postedAt).count());
        state.SetIterationTime(latency / 1e9);
        totalShare += latency / kTickNanoseconds;
    }
    state.counters["of_tick"] = benchmark::Counter(totalShare, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SerialQueuePostToRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What one post costs the posting thread, posts arriving back to back.
void BM_SerialQueuePostCost(benchmark::State& state) {
    SerialQueue queue("quelvo.bench");
    std::atomic<std::int64_t> runs{0};
    for (auto _ : state) {
        queue.post([&] { runs.fetch_add(1, std::memory_order_relaxed); });
    }
    drain(queue);
    state.SetItemsProcessed(runs.load());
}
BENCHMARK(BM_SerialQueuePostCost)->Unit(benchmark::kNanosecond);

// How late a timer runs after its absolute deadline, the quantity the 2 ms leeway bounds.
void BM_SerialQueueTimerLateness(benchmark::State& state) {
    SerialQueue queue("quelvo.bench");
    double totalShare = 0;
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        Nanoseconds ranAt{0};
        const Nanoseconds deadline = queue.clock().now() + std::chrono::milliseconds(1);
        queue.postAt(deadline, [&] {
            ranAt = queue.clock().now();
            ran.store(true, std::memory_order_release);
        });
        waitUntilSet(ran);
        const double lateness = static_cast<double>((ranAt - deadline).count());
        state.SetIterationTime(lateness / 1e9);
        totalShare += lateness / kTickNanoseconds;
    }
    state.counters["of_tick"] = benchmark::Counter(totalShare, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SerialQueueTimerLateness)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
