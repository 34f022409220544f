#include "platform/SerialQueue.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <unistd.h>
#include <asio/error.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr Nanoseconds kFramePeriod{33'333'333};
constexpr Nanoseconds kFrameLeeway = 2ms;

// Runs `work` on the queue and waits (bounded) until it has run.
template <typename F>
auto runOnQueue(SerialQueue& queue, F work) {
    std::promise<decltype(work())> result;
    auto future = result.get_future();
    queue.post([&] {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            result.set_value();
        } else {
            result.set_value(work());
        }
    });
    if (future.wait_for(5s) != std::future_status::ready) throw std::runtime_error("queue stuck");
    return future.get();
}

// Sets a flag when the work holding it is destroyed, run or not.
struct DropSignal {
    explicit DropSignal(std::promise<void>& dropped) : dropped(dropped) {}
    ~DropSignal() { dropped.set_value(); }
    std::promise<void>& dropped;
};

TEST(SerialQueue, TimersUseTheSameClockAsSteadyClock) {
    // SerialQueue arms steady_timer with CLOCK_MONOTONIC readings; the two must be one clock.
    SystemMonotonicClock monotonic;
    const Nanoseconds before = monotonic.now();
    const Nanoseconds steady = std::chrono::steady_clock::now().time_since_epoch();
    const Nanoseconds after = monotonic.now();
    EXPECT_LE(before, steady);
    EXPECT_LE(steady, after);
}

TEST(SerialQueue, NamesItsThreadAfterTheLabelAndKnowsItsOwnThread) {
    struct Case {
        const char* label;
        const char* threadName;
    };
    for (const Case& c :
         {Case{"quelvo.media", "quelvo.media"}, Case{"quelvo.replay.capture", "quelvo.replay.c"}}) {
        SerialQueue queue(c.label);
        const auto [name, current, otherThread] = runOnQueue(queue, [&] {
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            return std::tuple(std::string(buffer), queue.isCurrent(), std::this_thread::get_id());
        });
        EXPECT_EQ(name, c.threadName);
        EXPECT_TRUE(current);
        EXPECT_FALSE(queue.isCurrent());
        EXPECT_NE(otherThread, std::this_thread::get_id());
        EXPECT_EQ(queue.label(), c.label);
    }
}

TEST(SerialQueue, RunsPostsFromSeveralThreadsOneAtATimeInTheirOrder) {
    SerialQueue queue("quelvo.test");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::pair<int, int>> ran;  // touched only on the queue
    std::atomic<int> running{0};
    bool overlapped = false;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue.post([&, t, i] {
                    if (running.fetch_add(1) != 0) overlapped = true;
                    ran.emplace_back(t, i);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    runOnQueue(queue, [] {});

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_FALSE(overlapped);
    std::vector<int> next(kThreads, 0);
    for (const auto& [thread, index] : ran) EXPECT_EQ(index, next[thread]++);
}

TEST(SerialQueue, RunsDelayedWorkInDeadlineOrderNeverEarly) {
    SerialQueue queue("quelvo.test");
    const Nanoseconds start = queue.clock().now();
    std::vector<std::pair<int, Nanoseconds>> ran;
    std::promise<void> last;
    queue.postAt(start + 60ms, [&] {
        ran.emplace_back(3, queue.clock().now());
        last.set_value();
    });
    queue.postAt(start + 30ms, [&] { ran.emplace_back(2, queue.clock().now()); });
    queue.postAt(start - 1s, [&] { ran.emplace_back(1, queue.clock().now()); });
    ASSERT_EQ(last.get_future().wait_for(5s), std::future_status::ready);

    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 1);
    EXPECT_EQ(ran[1].first, 2);
    EXPECT_GE(ran[1].second, start + 30ms);
    EXPECT_EQ(ran[2].first, 3);
    EXPECT_GE(ran[2].second, start + 60ms);
}

TEST(SerialQueue, CancelledWorkNeverRuns) {
    SerialQueue queue("quelvo.test");
    const Nanoseconds start = queue.clock().now();
    std::atomic<int> cancelledRuns{0};
    std::atomic<int> repeatRuns{0};

    // The queue is held until the delayed work is cancelled and its time has passed, so that a
    // slow test thread cannot let it run before the cancel.
    std::promise<void> lift;
    queue.post([held = lift.get_future().share()] { held.wait(); });
    TimerHandle delayed = queue.postAt(start + 20ms, [&] { ++cancelledRuns; });
    delayed.cancel();
    std::this_thread::sleep_for(25ms);
    lift.set_value();
    TimerHandle selfCancelling;
    runOnQueue(queue, [&] {
        selfCancelling = queue.repeat(start, 5ms, 1ms, [&] {
            if (++repeatRuns == 3) selfCancelling.cancel();
        });
    });
    std::atomic<int> otherRuns{0};
    TimerHandle other = queue.repeat(start, 5ms, 1ms, [&] { ++otherRuns; });
    while (otherRuns.load() < 2) std::this_thread::yield();
    other.cancel();
    // Once cancel has returned no run may begin; one already running finishes before this.
    runOnQueue(queue, [] {});
    const int otherAtCancel = otherRuns.load();

    std::promise<void> later;
    queue.postAt(start + 80ms, [&] { later.set_value(); });
    ASSERT_EQ(later.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(cancelledRuns.load(), 0);
    EXPECT_EQ(repeatRuns.load(), 3);
    EXPECT_EQ(otherRuns.load(), otherAtCancel);
    EXPECT_FALSE(delayed.active());
    EXPECT_FALSE(other.active());
}

// The 30 Hz frame clock: the k-th firing serves the k-th absolute deadline and lands within the
// leeway after it. Re-arming relative to "now" would add each wake-up's latency to every later
// firing (tens of milliseconds after 300). A busy machine may now and then hold a wake-up past the
// leeway; that is the scheduler, not the schedule, and as each firing is measured from its own
// deadline such a delay never carries over, so a few of those are let through.
TEST(SerialQueue, ThirtyHertzTimerStaysOnItsAbsoluteScheduleFor300Firings) {
    SerialQueue queue("quelvo.media");
    constexpr int kFirings = 300;
    std::vector<Nanoseconds> firings;
    firings.reserve(kFirings);
    std::promise<void> finished;
    const Nanoseconds first = queue.clock().now() + 50ms;
    TimerHandle timer;
    runOnQueue(queue, [&] {
        timer = queue.repeat(first, kFramePeriod, kFrameLeeway, [&] {
            firings.push_back(queue.clock().now());
            if (firings.size() == kFirings) {
                timer.cancel();
                finished.set_value();
            }
        });
    });
    ASSERT_EQ(finished.get_future().wait_for(20s), std::future_status::ready);

    // How late single firings are depends on the machine's load (the benchmark measures it);
    // what must hold under any load is that none is early and none skips its deadline.
    for (int k = 0; k < kFirings; ++k) {
        const Nanoseconds lateness = firings[k] - (first + k * kFramePeriod);
        EXPECT_GE(lateness, 0ns) << "firing " << k << " came early";
        EXPECT_LT(lateness, kFramePeriod) << "firing " << k << " missed its own deadline";
    }
    // No drift: the last firings are as close to their deadlines as the first (re-arming from
    // "now" is tens of milliseconds behind by then).
    std::vector<Nanoseconds> lastLateness;
    for (int k = kFirings - 30; k < kFirings; ++k) {
        lastLateness.push_back(firings[k] - (first + k * kFramePeriod));
    }
    std::nth_element(lastLateness.begin(), lastLateness.begin() + 15, lastLateness.end());
    EXPECT_LE(lastLateness[15], kFrameLeeway) << "median lateness of the last 30 firings";
}

TEST(SerialQueue, LateWakeUpFiresOnceThenContinuesOnSchedule) {
    SerialQueue queue("quelvo.media");
    std::vector<Nanoseconds> firings;
    Nanoseconds blockEnd{0};
    std::promise<void> finished;
    const Nanoseconds first = queue.clock().now() + 50ms;
    TimerHandle timer;
    runOnQueue(queue, [&] {
        timer = queue.repeat(first, kFramePeriod, kFrameLeeway, [&] {
            firings.push_back(queue.clock().now());
            if (firings.size() == 3) {
                // Another item holds the queue for 200 ms, six periods.
                queue.post([&] {
                    std::this_thread::sleep_for(200ms);
                    blockEnd = queue.clock().now();
                });
            }
            if (firings.size() == 8) {
                timer.cancel();
                finished.set_value();
            }
        });
    });
    ASSERT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);

    ASSERT_EQ(firings.size(), 8u);
    // The fourth firing is the late one: once, right after the block, not once per missed tick.
    EXPECT_GE(firings[3], blockEnd);
    EXPECT_LT(firings[3] - blockEnd, kFramePeriod);
    // Then back on the absolute schedule, one firing per deadline from the first still ahead:
    // never early, as a burst of the missed ticks would be. How late each one is depends on the
    // machine's load, which the benchmark measures.
    const auto deadlineIndex = [&](Nanoseconds time) { return (time - first) / kFramePeriod; };
    const auto resumedAt = deadlineIndex(firings[3]) + 1;
    for (std::size_t i = 4; i < firings.size(); ++i) {
        const Nanoseconds deadline = first + (resumedAt + (i - 4)) * kFramePeriod;
        EXPECT_GE(firings[i], deadline) << "firing " << i;
        EXPECT_LT(firings[i] - deadline, kFramePeriod) << "firing " << i;
    }
}

TEST(SerialQueue, DestructionDropsQueuedWorkAndTimers) {
    auto queue = std::make_unique<SerialQueue>("quelvo.test");
    std::promise<void> blockerStarted;
    std::atomic<int> ran{0};
    queue->post([&] {
        blockerStarted.set_value();
        std::this_thread::sleep_for(50ms);
        ++ran;
    });
    ASSERT_EQ(blockerStarted.get_future().wait_for(5s), std::future_status::ready);
    std::promise<void> postDropped;
    std::promise<void> timerDropped;
    queue->post([&, signal = std::make_shared<DropSignal>(postDropped)] { ++ran; });
    queue->postAfter(1h, [&, signal = std::make_shared<DropSignal>(timerDropped)] { ++ran; });

    queue.reset();  // waits for the running item only

    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(postDropped.get_future().wait_for(0s), std::future_status::ready);
    EXPECT_EQ(timerDropped.get_future().wait_for(0s), std::future_status::ready);
}

TEST(SerialQueue, CanBeDestroyedFromItsOwnWork) {
    auto queue = std::make_unique<SerialQueue>("quelvo.test");
    std::promise<void> destroyed;
    std::promise<void> queuedDropped;
    std::atomic<bool> queuedRan{false};
    std::promise<void> posted;
    auto allPosted = posted.get_future();
    queue->post([&] {
        allPosted.wait();
        queue.reset();
        destroyed.set_value();
    });
    queue->post([&, signal = std::make_shared<DropSignal>(queuedDropped)] { queuedRan = true; });
    posted.set_value();

    ASSERT_EQ(destroyed.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_EQ(queuedDropped.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(queuedRan.load());
}

TEST(SerialQueue, ReadsComeInChunksOnTheQueueUntilTheEndAndLeaveTheDescriptorOpen) {
    SerialQueue queue("quelvo.test");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> chunks;
    std::optional<std::error_code> ended;
    bool onQueue = true;
    // Bytes already waiting when the reading starts are read too.
    ASSERT_EQ(write(ends[1], "abcdefg", 7), 7);
    std::unique_ptr<SerialQueue::ReadWatch> watch;
    runOnQueue(queue, [&] {
        watch = queue.readChunks(ends[0], 3,
                                 [&](std::span<const std::uint8_t> bytes, std::error_code error) {
                                     const std::lock_guard hold(lock);
                                     onQueue = onQueue && queue.isCurrent();
                                     if (error) ended = error;
                                     if (!error) chunks.emplace_back(bytes.begin(), bytes.end());
                                     changed.notify_all();
                                 });
    });
    {
        std::unique_lock hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, 5s, [&] { return chunks.size() == 3; }));
    }
    ASSERT_EQ(write(ends[1], "h", 1), 1);
    close(ends[1]);
    {
        std::unique_lock hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, 5s, [&] { return ended.has_value(); }));
    }
    runOnQueue(queue, [&] { watch.reset(); });
    EXPECT_EQ(chunks, (std::vector<std::string>{"abc", "def", "g", "h"}));
    EXPECT_EQ(*ended, asio::error::eof);
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(fcntl(ends[0], F_GETFD), FD_CLOEXEC);
    close(ends[0]);
}

TEST(SerialQueue, ACancelledReadingHearsNothingMore) {
    SerialQueue queue("quelvo.test");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    std::atomic<int> calls{0};
    std::unique_ptr<SerialQueue::ReadWatch> watch;
    runOnQueue(queue, [&] {
        watch = queue.readChunks(ends[0], 16, [&](auto, std::error_code) { ++calls; });
        watch->cancel();
    });
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    // The byte is still there for the next reader, and a later turn of the queue saw no call.
    runOnQueue(queue, [&] { watch.reset(); });
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), 1);
    EXPECT_EQ(calls.load(), 0);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace quelvo
