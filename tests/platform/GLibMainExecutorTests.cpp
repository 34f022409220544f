#include "platform/GLibMainExecutor.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// A main loop of its own on the test's thread, so that nothing else iterates it.
class GLibMainExecutorTest : public ::testing::Test {
  protected:
    ~GLibMainExecutorTest() override {
        executor.reset();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Runs the loop until `quit` is called from its work, or fails after `timeout`.
    void runLoop(std::chrono::milliseconds timeout = 5s) {
        GSource* guard = g_timeout_source_new(static_cast<guint>(timeout.count()));
        g_source_set_callback(
            guard,
            [](gpointer data) {
                auto* self = static_cast<GLibMainExecutorTest*>(data);
                self->timedOut = true;
                g_main_loop_quit(self->loop);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(guard, context);
        g_main_loop_run(loop);
        g_source_destroy(guard);
        g_source_unref(guard);
        ASSERT_FALSE(timedOut) << "the main loop did not finish in time";
    }
    void quit() { g_main_loop_quit(loop); }

    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::unique_ptr<GLibMainExecutor> executor = std::make_unique<GLibMainExecutor>(context);
    bool timedOut = false;
};

TEST_F(GLibMainExecutorTest, RunsPostsFromSeveralThreadsInOrderOnTheLoopThread) {
    constexpr int kThreads = 3;
    constexpr int kPerThread = 500;
    std::vector<std::pair<int, int>> ran;
    std::atomic<int> offLoopThread{0};
    const auto loopThread = std::this_thread::get_id();

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                executor->post([&, t, i] {
                    if (std::this_thread::get_id() != loopThread || !executor->isCurrent()) {
                        ++offLoopThread;
                    }
                    ran.emplace_back(t, i);
                    if (ran.size() == kThreads * kPerThread) quit();
                });
            }
        });
    }
    runLoop();
    for (std::thread& poster : posters) poster.join();

    EXPECT_EQ(offLoopThread.load(), 0);
    std::vector<int> next(kThreads, 0);
    for (const auto& [thread, index] : ran) EXPECT_EQ(index, next[thread]++);
    bool currentElsewhere = true;
    std::thread([&] { currentElsewhere = executor->isCurrent(); }).join();
    EXPECT_FALSE(currentElsewhere);
}

TEST_F(GLibMainExecutorTest, TimersFireAtTheirAbsoluteDeadlinesAndCancelledOnesNever) {
    const Nanoseconds start = executor->clock().now();
    const Nanoseconds first = start + 20ms;
    const Nanoseconds period = 20ms;
    std::vector<Nanoseconds> delayed;
    std::vector<Nanoseconds> repeating;
    Nanoseconds blockEnd{0};
    int cancelledRuns = 0;

    executor->postAt(start + 40ms, [&] { delayed.push_back(executor->clock().now()); });
    TimerHandle cancelled = executor->postAt(start + 30ms, [&] { ++cancelledRuns; });
    TimerHandle timer;
    timer = executor->repeat(first, period, 2ms, [&] {
        repeating.push_back(executor->clock().now());
        if (repeating.size() == 3) {
            executor->post([&] {
                std::this_thread::sleep_for(50ms);  // the loop is busy for two and a half periods
                blockEnd = executor->clock().now();
            });
        }
        if (repeating.size() == 10) {
            timer.cancel();
            executor->postAfter(3 * period, [&] { quit(); });
        }
    });
    cancelled.cancel();
    runLoop();

    EXPECT_EQ(cancelledRuns, 0);
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_GE(delayed[0], start + 40ms);
    ASSERT_EQ(repeating.size(), 10u);
    // Never early, one firing per deadline, each measured from its own deadline so lateness does
    // not add up. How late each one is depends on the machine's load.
    std::int64_t previousDeadline = -1;
    for (std::size_t k = 0; k < repeating.size(); ++k) {
        const std::int64_t deadline = (repeating[k] - first) / period;
        EXPECT_GT(deadline, previousDeadline) << "two firings for one deadline at " << k;
        previousDeadline = deadline;
        if (k == 3) {
            EXPECT_GE(repeating[k], blockEnd);  // the late one, once
            continue;
        }
        const Nanoseconds lateness = repeating[k] - (first + deadline * period);
        EXPECT_GE(lateness, 0ns) << "firing " << k;
        EXPECT_LT(lateness, period) << "firing " << k;
    }
}

TEST_F(GLibMainExecutorTest, DropsWorkPendingWhenItIsDestroyed) {
    int ran = 0;
    executor->post([&] { ++ran; });
    executor->postAfter(1ms, [&] { ++ran; });
    executor.reset();
    GLibMainExecutor survivor(context);
    survivor.postAfter(20ms, [&] { quit(); });
    runLoop();
    EXPECT_EQ(ran, 0);
}

TEST(GLibMainExecutor, UsesTheDefaultContextWhenGivenNone) {
    GLibMainExecutor executor;
    bool ran = false;
    executor.post([&] { ran = executor.isCurrent(); });
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!ran && std::chrono::steady_clock::now() < until)
        g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quelvo
