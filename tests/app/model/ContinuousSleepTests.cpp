/*
 * Runs sleepContinuous on a hand-advanced executor to check that time the machine slept counts
 * towards the deadline and that the wait keeps its clock alive.
 */
#include "model/ContinuousSleep.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/model/ModelHarness.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

struct SleepRun {
    ManualExecutor executor;
    std::shared_ptr<FollowingContinuousClock> clock =
        std::make_shared<FollowingContinuousClock>(executor);
    bool ended = false;

    void start(Task<void> sleep) {
        // A sleep that ends in failure leaves this false, just like one still running.
        spawn(executor, std::move(sleep), [this](Outcome<void> done) { ended = done.ok(); });
        executor.runUntilIdle();
    }
};

TEST(ContinuousSleepTest, AMachineThatSleptThroughTheDeadlineEndsTheWaitOnWaking) {
    SleepRun run;
    run.start(sleepContinuous(*run.clock, 60s));
    run.executor.advance(100ms);
    // Together with the time awake this is past 60 s, but the wait learns of it only at its next
    // look.
    run.clock->slept = 61s;
    run.executor.advance(100ms);
    EXPECT_FALSE(run.ended);
    // The next look at the clock, at most a quarter second on.
    run.executor.advance(150ms);
    EXPECT_TRUE(run.ended);
}

TEST(ContinuousSleepTest, AWaitHoldsItsClockUntilItEnds) {
    SleepRun run;
    const std::weak_ptr<FollowingContinuousClock> watched = run.clock;
    // The move leaves the wait as sole owner, so the weak pointer shows when it lets go.
    run.start(sleepContinuous(std::shared_ptr<const ContinuousClock>(std::move(run.clock)), 1s));
    run.executor.advance(900ms);
    EXPECT_FALSE(watched.expired());
    EXPECT_FALSE(run.ended);
    run.executor.advance(100ms);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace quelvo::model_test
