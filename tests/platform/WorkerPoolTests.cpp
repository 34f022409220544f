/*
 * Exercises the worker pool on real threads: work running side by side, replies brought back to an
 * owner's executor, replies dropped for an owner that has gone or changed, and shutdown. The test
 * thread plays the owner by running a ManualExecutor by hand, so a reply touches test variables on
 * that thread only.
 */
#include "platform/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/ManualExecutor.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Holds the calling workers until `count` of them are inside at once, or the timeout passes.
class Gate {
  public:
    explicit Gate(int count) : count_(count) {}
    bool arriveAndWait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // The count only grows, so an opened gate stays open and a late arrival passes at once;
        // each use needs a new Gate.
        if (++arrived_ >= count_) all_.notify_all();
        return all_.wait_for(lock, timeout, [&] { return arrived_ >= count_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_;
    int arrived_ = 0;
    const int count_;
};

// Each task blocks until all four are inside. If only three could run together, arrived_ would
// stop at 3 and their waits would return false after five seconds.
TEST(WorkerPool, RunsBlockingWorkOnSeveralWorkersAtOnce) {
    constexpr int kWorkers = 4;
    WorkerPool pool(kWorkers);
    Gate gate(kWorkers);
    std::vector<std::future<bool>> metAll;
    for (int i = 0; i < kWorkers; ++i) {
        auto met = std::make_shared<std::promise<bool>>();
        metAll.push_back(met->get_future());
        // The promise is shared because it cannot be copied into the lambda. The gate is captured
        // by reference, which holds because the get() loop below waits for every task to leave it.
        pool.post([&, met] { met->set_value(pool.isCurrent() && gate.arriveAndWait(5s)); });
    }
    for (auto& met : metAll) EXPECT_TRUE(met.get());
    EXPECT_FALSE(pool.isCurrent());
}

TEST(WorkerPool, RepliesComeBackOnTheOwnersExecutor) {
    WorkerPool pool(2);
    ManualExecutor owner;
    std::thread::id workThread;
    std::optional<Outcome<int>> value;
    std::optional<Outcome<int>> failure;
    // Both replies narrow this one flag, so a single reply on the wrong thread leaves it false.
    bool repliesOnOwner = true;

    runOn(
        pool,
        [&] {
            workThread = std::this_thread::get_id();
            return 42;
        },
        owner,
        [&](Outcome<int> outcome) {
            repliesOnOwner = repliesOnOwner && owner.isCurrent();
            value = std::move(outcome);
        });
    runOn(
        pool, []() -> int { throw std::runtime_error("The keychain is locked."); }, owner,
        [&](Outcome<int> outcome) {
            repliesOnOwner = repliesOnOwner && owner.isCurrent();
            failure = std::move(outcome);
        });
    ASSERT_TRUE(owner.runUntil([&] { return value && failure; }, 5000ms));

    EXPECT_TRUE(repliesOnOwner);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(value->value(), 42);
    EXPECT_FALSE(failure->ok());
    EXPECT_FALSE(failure->cancelled());
    // The inner handler checks the message and throws again, so that the outer macro can check the
    // type.
    EXPECT_THROW(
        {
            try {
                failure->value();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "The keychain is locked.");
                throw;
            }
        },
        std::runtime_error);
}

struct Model {
    std::uint64_t revision = 1;
    int shown = 0;
};

TEST(WorkerPool, RepliesForAGoneOrReplacedOwnerAreDropped) {
    struct Case {
        const char* name;
        bool ownerLives;
        bool revisionBumped;
        bool delivered;
    };
    for (const Case& c :
         {Case{"current owner", true, false, true}, Case{"owner destroyed", false, false, false},
          Case{"revision changed", true, true, false}}) {
        SCOPED_TRACE(c.name);
        WorkerPool pool(1);
        ManualExecutor owner;
        auto model = std::make_shared<Model>();
        std::weak_ptr<Model> watch = model;
        bool replied = false;
        runOn(
            pool, [] { return 7; }, owner,
            WeakOwner(std::weak_ptr(model), &Model::revision)
                .bind([&](Model& target, Outcome<int> outcome) {
                    target.shown = outcome.value();
                    replied = true;
                }));
        // The owner changes after the work is posted but before runUntilIdle, so the decision to
        // deliver has to be made when the reply runs, not when it was bound.
        if (c.revisionBumped) ++model->revision;
        if (!c.ownerLives) model.reset();
        // Work must arrive in all three cases, even where the reply is then dropped on the owner's
        // side.
        ASSERT_TRUE(owner.waitForWork(5000ms));
        owner.runUntilIdle();

        EXPECT_EQ(replied, c.delivered);
        if (c.delivered) {
            EXPECT_EQ(model->shown, 7);
        }
        // After the reset no strong reference may remain; one held by the bound reply would keep
        // watch from expiring.
        EXPECT_EQ(watch.expired(), !c.ownerLives) << "a reply must not keep its owner alive";
    }
}

TEST(WorkerPool, DestructionWaitsForRunningWorkAndDropsQueuedWork) {
    auto pool = std::make_unique<WorkerPool>(1);
    std::promise<void> started;
    std::atomic<int> finished{0};
    pool->post([&] {
        started.set_value();
        std::this_thread::sleep_for(50ms);
        ++finished;
    });
    pool->post([&] { ++finished; });
    // The first task must be running before the pool goes, or it could be dropped as queued work.
    // The count then tells the cases apart: 0 means destruction did not wait, 2 means the queued
    // task ran too.
    started.get_future().wait();
    pool.reset();
    EXPECT_EQ(finished.load(), 1);
}

}  // namespace
}  // namespace quelvo
