#include "model/PublishedChange.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>

#include "ModelHarness.hpp"
#include "model/ContinuousSleep.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

class PublishedChangeTest : public ::testing::Test {
  protected:
    // Awaits `wait` on the executor; its answer lands in `answer` when it settles.
    void start(Task<bool> wait) {
        spawn(
            main, std::move(wait),
            [this](Outcome<bool> outcome) {
                settledAt = main.now();
                if (outcome.ok()) {
                    answer = outcome.value();
                } else {
                    cancelled = true;
                }
            },
            stop.get_token());
        main.runUntilIdle();
    }
    Task<bool> atLeastThree(Nanoseconds deadline) {
        return becomes(
            main, count, [](int value) { return value >= 3; }, deadline);
    }

    ManualExecutor main;
    Published<int, Unowned> count;
    std::stop_source stop;
    std::optional<bool> answer;
    std::optional<Nanoseconds> settledAt;
    bool cancelled = false;
};

TEST_F(PublishedChangeTest, AValueThatAlreadyHoldsAnswersAtOnceAndLeavesNothingBehind) {
    count.assign(3);
    start(atLeastThree(2s));
    EXPECT_EQ(answer, true);
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_EQ(count.changed().size(), 0u);
}

// The change itself resumes the wait, at the moment it is stored; changes that do not make it
// hold leave it waiting.
TEST_F(PublishedChangeTest, TheChangeThatMakesItHoldEndsTheWaitAtThatMoment) {
    const Nanoseconds began = main.now();
    start(atLeastThree(2s));
    main.advance(10ms);
    count.assign(1);
    count.assign(2);
    main.runUntilIdle();
    EXPECT_EQ(answer, std::nullopt);
    main.advance(3ms);
    count.assign(3);
    main.runUntilIdle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(settledAt, began + 13ms);
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_EQ(count.changed().size(), 0u);
}

TEST_F(PublishedChangeTest, AtTheDeadlineItAnswersWhetherItHoldsThen) {
    const Nanoseconds began = main.now();
    start(atLeastThree(2s));
    count.assign(2);
    main.advanceTo(began + 2s - 1ns);
    EXPECT_EQ(answer, std::nullopt);
    main.advanceTo(began + 2s);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(count.changed().size(), 0u);
    count.assign(3);
    main.runUntilIdle();
    EXPECT_EQ(settledAt, began + 2s);
}

// The stop itself lets go of what the wait watches, before the task unwinds: a part that stops
// its wait and goes is not read by a change that comes in between.
TEST_F(PublishedChangeTest, ACancelledWaitEndsAtOnceAndLeavesNothingConnected) {
    start(atLeastThree(2s));
    stop.request_stop();
    EXPECT_EQ(count.changed().size(), 0u);
    main.runUntilIdle();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_EQ(count.changed().size(), 0u);
    count.assign(3);
    main.advance(3s);
    EXPECT_EQ(answer, std::nullopt);
}

// An executor that goes while a wait is pending frees the waiting task with its work: nothing
// stays connected that could resume it later on an executor that is gone.
TEST(PublishedChangeLifetimeTest, AnExecutorThatGoesFreesTheWaitAndWhatItWatches) {
    Published<int, Unowned> count;
    const auto inFrame = std::make_shared<int>(0);
    bool settled = false;
    {
        ManualExecutor main;
        auto holds = [&count, inFrame] { return count.get() >= 3; };
        spawn(main, becomes(main, std::move(holds), ChangeDeadline{2s}, count),
              [&settled](Outcome<bool>) { settled = true; });
        main.runUntilIdle();
        ASSERT_EQ(count.changed().size(), 1u);
    }
    EXPECT_EQ(inFrame.use_count(), 1);
    ASSERT_EQ(count.changed().size(), 0u);
    count.assign(3);
    EXPECT_FALSE(settled);
}

// Several properties: a change of any of them looks again at the whole condition.
TEST_F(PublishedChangeTest, AnyWatchedPropertyLooksAgainAtTheCondition) {
    Published<bool, Unowned> ready;
    auto both = [&] { return ready.get() && count.get() > 0; };
    start(becomes(main, both, ChangeDeadline{5s}, ready, count));
    ready.assign(true);
    main.runUntilIdle();
    EXPECT_EQ(answer, std::nullopt);
    count.assign(1);
    main.runUntilIdle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(ready.changed().size(), 0u);
}

// On a clock that counts suspended time, a machine that slept through the deadline ends the wait
// on waking, within one step; awake, the deadline is the clock's own.
TEST_F(PublishedChangeTest, ADeadlineOnTheContinuousClockCountsTheTimeTheMachineSlept) {
    FollowingContinuousClock clock(main);
    auto holds = [&] { return count.get() >= 3; };
    start(becomes(main, holds, ChangeDeadline{20s, &clock}, count));
    main.advance(1s);
    clock.slept = 25s;
    main.advance(continuousWaitStep);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(main.pendingCount(), 0u);

    answer.reset();
    clock.slept = 0s;
    const Nanoseconds awake = main.now();
    start(becomes(main, holds, ChangeDeadline{20s, &clock}, count));
    main.advanceTo(awake + 20s - 1ns);
    EXPECT_EQ(answer, std::nullopt);
    main.advanceTo(awake + 20s);
    EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace quelvo::model_test
