/*
 * Drives an executor whose clock moves only when the test says so. Work handed to post runs in
 * runUntilIdle, which leaves later timers waiting; advance moves virtual time forward and fires
 * the timers that fall due on the way. Callbacks run inside these calls, so plain locals captured
 * by reference need no locking.
 */
#include "platform/ManualExecutor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

TEST(ManualExecutor, RunsARepeatingTimerAHundredTimesOnVirtualTime) {
    ManualExecutor executor;
    const Nanoseconds start = executor.now();
    std::vector<Nanoseconds> firings;
    executor.repeat(start + 3s, 3s, 0ns, [&] { firings.push_back(executor.now()); });

    const auto realStart = std::chrono::steady_clock::now();
    // The end of the span counts: firings fall at 3 s, 6 s and so on up to 300 s, which makes 100.
    executor.advance(300s);
    const auto realElapsed = std::chrono::steady_clock::now() - realStart;

    ASSERT_EQ(firings.size(), 100u);
    for (std::size_t i = 0; i < firings.size(); ++i) {
        EXPECT_EQ(firings[i], start + 3s * static_cast<int>(i + 1));
    }
    EXPECT_EQ(executor.now(), start + 300s);
    EXPECT_LT(realElapsed, 1s);
}

TEST(ManualExecutor, RunsPostsInOrderAndTimersInDeadlineOrder) {
    ManualExecutor executor;
    std::vector<int> order;
    // Registered later deadline first, so that running in registration order would give 3 before 2
    // and fail.
    executor.postAfter(2s, [&] { order.push_back(3); });
    executor.postAfter(1s, [&] { order.push_back(2); });
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(11); });
    });

    // The count takes in the post made from inside the first one, but neither timer.
    EXPECT_EQ(executor.runUntilIdle(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 11}));
    executor.advance(2s);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST(ManualExecutor, CancelledWorkNeverRuns) {
    ManualExecutor executor;
    int runs = 0;
    TimerHandle once = executor.postAfter(1s, [&] { ++runs; });
    // Declared before it is assigned because the callback captures it by reference to cancel
    // itself on its third run.
    TimerHandle repeating;
    repeating = executor.repeat(executor.now() + 1s, 1s, 0ns, [&] {
        if (++runs == 3) repeating.cancel();
    });
    once.cancel();

    executor.advance(10s);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(repeating.active());
    EXPECT_EQ(executor.pendingCount(), 0u);
}

TEST(ManualExecutor, IsCurrentOnlyWhileRunningItsWork) {
    ManualExecutor executor;
    bool insideWork = false;
    executor.post([&] { insideWork = executor.isCurrent(); });
    EXPECT_FALSE(executor.isCurrent());
    executor.runUntilIdle();
    EXPECT_TRUE(insideWork);
}

// A condition another thread turns true, posting nothing, ends the wait when it turns (not when
// the hour is over).
TEST(ManualExecutor, RunUntilSeesAConditionThatAnotherThreadTurnsTrue) {
    ManualExecutor executor;
    std::atomic<bool> arrived = false;
    // Declared after the flag, so its destructor joins the thread before the flag goes.
    std::jthread elsewhere([&] {
        std::this_thread::sleep_for(20ms);
        arrived = true;
    });
    EXPECT_TRUE(executor.runUntil([&] { return arrived.load(); }, 1h));
}

}  // namespace
}  // namespace quelvo
