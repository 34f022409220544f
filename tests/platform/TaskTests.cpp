/*
 * Drives coroutine tasks through their whole life: start, hops between executors, waits,
 * exceptions, cancellation and abandonment. A task is spawned on an executor with a receiver for
 * its outcome and, where needed, a stop token. Most tests use a manual executor, whose queue and
 * clock move when the test says so, which lets them act between the end of a wait and the
 * resumption it queued. The executor-hopping test uses real queues and threads instead. Receivers
 * and coroutines hold references to locals of the test, so those locals must outlive the task.
 */
#include "platform/Task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Collects the outcomes a spawned task reports, to check there is exactly one.
template <typename T>
struct Outcomes {
    // The returned receiver keeps a pointer to this object, so the object must stay where it is
    // until the task has ended or been freed.
    auto receiver() {
        return [this](Outcome<T> outcome) { received.push_back(std::move(outcome)); };
    }
    std::vector<Outcome<T>> received;
};

// Where each step of a task ran.
struct Trace {
    bool startedOnMedia = false;
    bool hoppedOntoOther = false;
    bool backFromPoolOnOther = false;
    std::thread::id poolThread;
    bool childEndedOnMedia = false;
    bool parentBackOnOther = false;
};

// Ends on a different executor from the one its parent awaits on, which is what lets the test see
// whether the parent is brought back.
Task<int> childOnMedia(SerialQueue& media, Trace& trace) {
    co_await resumeOn(media);
    trace.childEndedOnMedia = media.isCurrent();
    co_return 5;
}

Task<int> travel(SerialQueue& media, SerialQueue& other, WorkerPool& pool, Trace& trace) {
    trace.startedOnMedia = media.isCurrent();
    co_await resumeOn(other);
    trace.hoppedOntoOther = other.isCurrent();
    // Capturing by reference works because this coroutine stays suspended, with its frame intact,
    // while the pool runs the work. The result is 10 on a pool thread and -1 elsewhere, so a wrong
    // thread also spoils the sum.
    const int fromPool = co_await onPool(pool, [&] {
        trace.poolThread = std::this_thread::get_id();
        return pool.isCurrent() ? 10 : -1;
    });
    trace.backFromPoolOnOther = other.isCurrent();
    const int fromChild = co_await childOnMedia(media, trace);
    trace.parentBackOnOther = other.isCurrent();
    co_return fromPool + fromChild;
}

TEST(Task, ResumesOnItsExecutorAfterEveryAwait) {
    SerialQueue media("quelvo.media");
    SerialQueue other("quelvo.other");
    WorkerPool pool(1);
    Trace trace;
    std::promise<std::pair<int, bool>> done;

    // The receiver sets the promise after the last step, so the trace can be read without a lock
    // once the future is ready. The expected value is 10 from the pool plus 5 from the child.
    spawn(media, travel(media, other, pool, trace), [&](Outcome<int> outcome) {
        done.set_value({outcome.value(), media.isCurrent()});
    });
    auto result = done.get_future();
    // A lost resumption shows up here as a failure after five seconds instead of a hang.
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);

    const auto [value, doneOnMedia] = result.get();
    EXPECT_EQ(value, 15);
    EXPECT_TRUE(doneOnMedia) << "the outcome goes back to the executor the task was spawned on";
    EXPECT_TRUE(trace.startedOnMedia);
    EXPECT_TRUE(trace.hoppedOntoOther);
    // A default-constructed id belongs to no thread, so this shows that the pool work ran and
    // stored its own.
    EXPECT_NE(trace.poolThread, std::thread::id());
    EXPECT_TRUE(trace.backFromPoolOnOther);
    EXPECT_TRUE(trace.childEndedOnMedia);
    EXPECT_TRUE(trace.parentBackOnOther) << "a child's hop must not move its parent";
}

// Sleeping first means the exception is thrown after a resumption, not during the first run up to
// a suspension.
Task<int> failsInChild() {
    co_await sleepFor(1s);
    throw std::runtime_error("child failed");
}

// Gathers the messages of three failures in order: a child task, work on the pool, and an
// operation that completes with an exception. Each has to be rethrown at its own co_await for the
// joined text to come out whole.
Task<std::string> catchesChild(WorkerPool& pool) {
    std::string seen;
    try {
        co_await failsInChild();
    } catch (const std::runtime_error& error) {
        seen += error.what();
    }
    try {
        co_await onPool(pool, []() -> int { throw std::logic_error("pool work failed"); });
    } catch (const std::logic_error& error) {
        seen += std::string(", ") + error.what();
    }
    try {
        co_await completionOf<int>([](Completion<int> complete) {
            complete(Outcome<int>(std::make_exception_ptr(std::runtime_error("operation failed"))));
        });
    } catch (const std::runtime_error& error) {
        seen += std::string(", ") + error.what();
    }
    co_return seen;
}

TEST(Task, ExceptionsReachTheAwaiterAndUncaughtOnesTheOutcome) {
    ManualExecutor executor;
    WorkerPool pool(1);
    Outcomes<std::string> caught;
    Outcomes<int> uncaught;
    spawn(executor, catchesChild(pool), caught.receiver());
    spawn(executor, failsInChild(), uncaught.receiver());
    // The condition itself advances the clock, so both one-second sleeps come due while the loop
    // also waits for the real pool thread.
    ASSERT_TRUE(executor.runUntil(
        [&] {
            executor.advance(1s);
            return !caught.received.empty() && !uncaught.received.empty();
        },
        5000ms));

    ASSERT_EQ(caught.received.size(), 1u);
    EXPECT_EQ(caught.received[0].value(), "child failed, pool work failed, operation failed");
    ASSERT_EQ(uncaught.received.size(), 1u);
    // The stored exception is rethrown when the value is asked for.
    EXPECT_THROW(uncaught.received[0].value(), std::runtime_error);
}

// A task that waits in one of the three ways, noting how far it got.
enum class Wait { Completion, Pool, Sleep };

Task<int> waitOnce(Wait wait, WorkerPool& pool, Completion<int>& pending,
                   std::promise<void>& releasePool, int& stepsAfterWait) {
    int value = 0;
    switch (wait) {
        case Wait::Completion:
            value = co_await completionOf<int>(
                [&](Completion<int> complete) { pending = std::move(complete); });
            break;
        case Wait::Pool: {
            // A promise gives out its future once; sharing it makes the lambda copyable. The work
            // then holds the pool's one worker until the test sets `releasePool`.
            auto blocked = [future = releasePool.get_future().share()] {
                future.wait();
                return 1;
            };
            value = co_await onPool(pool, std::move(blocked));
            break;
        }
        case Wait::Sleep:
            co_await sleepFor(10s);
            value = 1;
            break;
    }
    // Reached by a normal resumption alone, so a count of 0 proves that a cancelled task ran
    // nothing after its wait.
    ++stepsAfterWait;
    co_return value;
}

// A task spawned to wait in one way, with all it waits on; it has started waiting.
struct WaitingTask {
    // The coroutine gets references to the members below, which are all initialized before this
    // body runs. Running until idle brings the task to its co_await, so the tests begin with the
    // wait in progress.
    explicit WaitingTask(Wait wait) {
        spawn(executor, waitOnce(wait, pool, pending, releasePool, stepsAfterWait),
              outcomes.receiver(), stop.get_token());
        executor.runUntilIdle();
    }

    ManualExecutor executor;
    // Declared before `releasePool` and so destroyed after it: a promise destroyed unset still
    // makes its future ready, which frees a blocked worker before the pool goes, even when a test
    // returns early.
    WorkerPool pool{1};
    // Set by the completion wait and left empty by the other two, hence the tests' check before
    // calling it.
    Completion<int> pending;
    std::promise<void> releasePool;
    int stepsAfterWait = 0;
    std::stop_source stop;
    Outcomes<int> outcomes;
};

TEST(Task, CancellationEndsTheWaitInProgressWithExactlyOneOutcome) {
    for (const Wait wait : {Wait::Completion, Wait::Pool, Wait::Sleep}) {
        SCOPED_TRACE(static_cast<int>(wait));
        WaitingTask task(wait);
        // Names are bound by position, so this list must follow the order in which WaitingTask
        // declares its members.
        auto& [executor, pool, pending, releasePool, stepsAfterWait, stop, outcomes] = task;
        ASSERT_TRUE(outcomes.received.empty());

        // Nothing waited on has ended yet: the pool work is still blocked, the completion uncalled
        // and the clock unmoved. The outcome must come from the stop alone.
        stop.request_stop();
        executor.runUntilIdle();
        ASSERT_EQ(outcomes.received.size(), 1u);
        EXPECT_TRUE(outcomes.received[0].cancelled());
        EXPECT_EQ(stepsAfterWait, 0);

        // What the interrupted operation delivers afterwards resumes nothing.
        if (pending) pending(Outcome<int>(3));
        releasePool.set_value();
        // Twenty seconds passes the ten-second sleep, so a timer that survived the cancellation
        // would fire here.
        executor.advance(20s);
        pool.post([] {});
        // Gives a late pool result time to reach the executor. The return value is ignored, since
        // it is equally right for nothing to arrive.
        executor.waitForWork(50ms);
        executor.runUntilIdle();
        EXPECT_EQ(outcomes.received.size(), 1u);
        EXPECT_EQ(stepsAfterWait, 0);
        EXPECT_EQ(executor.pendingCount(), 0u) << "the cancelled sleep leaves no timer behind";
    }
}

TEST(Task, AWaitThatEndedJustBeforeAStopStillEndsInCancellation) {
    for (const Wait wait : {Wait::Completion, Wait::Pool}) {
        SCOPED_TRACE(static_cast<int>(wait));
        WaitingTask task(wait);
        auto& [executor, pool, pending, releasePool, stepsAfterWait, stop, outcomes] = task;

        // The wait ends and the task's resumption is queued; its owner stops before it runs.
        if (pending) pending(Outcome<int>(3));
        releasePool.set_value();
        // Waits until the resumption is queued but does not run it, which leaves the gap in which
        // the stop below is requested.
        ASSERT_TRUE(executor.waitForWork(30s));
        stop.request_stop();
        executor.runUntilIdle();
        ASSERT_EQ(outcomes.received.size(), 1u);
        EXPECT_TRUE(outcomes.received[0].cancelled());
        EXPECT_EQ(stepsAfterWait, 0);
    }
}

Task<void> countsSteps(int& steps) {
    ++steps;
    co_await sleepFor(1s);
    ++steps;
}

TEST(Task, ATokenStoppedBeforeTheStartEndsTheTaskBeforeItsFirstStep) {
    ManualExecutor executor;
    std::stop_source stop;
    stop.request_stop();
    int steps = 0;
    Outcomes<void> outcomes;
    spawn(executor, countsSteps(steps), outcomes.receiver(), stop.get_token());
    // Two seconds is more than the task's one-second sleep, so had it started, `steps` would be 2
    // by now.
    executor.advance(2s);
    ASSERT_EQ(outcomes.received.size(), 1u);
    EXPECT_TRUE(outcomes.received[0].cancelled());
    EXPECT_EQ(steps, 0);
}

TEST(Task, SleepsOnItsExecutorsClock) {
    ManualExecutor executor;
    int steps = 0;
    Outcomes<void> outcomes;
    spawn(executor, countsSteps(steps), outcomes.receiver());
    executor.runUntilIdle();
    EXPECT_EQ(steps, 1);
    // One millisecond short of the sleep must not wake the task; the next millisecond completes it
    // exactly.
    executor.advance(999ms);
    EXPECT_EQ(steps, 1);
    executor.advance(1ms);
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(outcomes.received.size(), 1u);
    EXPECT_TRUE(outcomes.received[0].ok());
}

struct TeamsModel {
    // Acts as a version of the model: a result is accepted while this still has the value it had
    // when the request was bound.
    std::uint64_t revision = 0;
    std::vector<std::string> teams;
};

// Hands its completion out through `reply`, so the test decides when the answer comes and from
// which thread.
Task<std::vector<std::string>> fetchTeams(Completion<std::string>& reply) {
    std::string body = co_await completionOf<std::string>(
        [&](Completion<std::string> complete) { reply = std::move(complete); });
    co_return std::vector<std::string>{body};
}

TEST(Task, AResultForAGoneOrReplacedOwnerIsDropped) {
    struct Case {
        const char* name;
        bool ownerLives;
        bool revisionBumped;
        bool written;
    };
    for (const Case& c :
         {Case{"current owner", true, false, true}, Case{"owner destroyed", false, false, false},
          Case{"revision changed", true, true, false}}) {
        SCOPED_TRACE(c.name);
        ManualExecutor main;
        auto model = std::make_shared<TeamsModel>();
        Completion<std::string> reply;
        // The request is bound at revision 1. In the last case the revision becomes 2 before the
        // reply, and the mismatch drops the result although the owner is still alive.
        ++model->revision;
        spawn(main, fetchTeams(reply),
              WeakOwner(std::weak_ptr(model), &TeamsModel::revision)
                  .bind([](TeamsModel& owner, Outcome<std::vector<std::string>> teams) {
                      owner.teams = teams.value();
                  }));
        main.runUntilIdle();
        ASSERT_TRUE(reply);

        if (c.revisionBumped) ++model->revision;
        // Watches the model without owning it: if the waiting task held a strong reference, the
        // model would outlive the reset and the check below would fail.
        std::weak_ptr<TeamsModel> watch = model;
        if (!c.ownerLives) model.reset();
        // The reply comes from another thread, and the join ends that thread before the main
        // executor runs the rest of the task.
        std::thread([&] { reply(Outcome<std::string>(std::string("Falcons"))); }).join();
        main.runUntilIdle();

        EXPECT_EQ(watch.expired(), !c.ownerLives);
        if (c.ownerLives) {
            EXPECT_EQ(model->teams.empty(), !c.written);
        }
    }
}

// A wait that can no longer end must free the task's frames rather than leak them.
struct FrameLife {
    // Placed as a local in a coroutine, it lives as long as the frame does, so the flag tells from
    // outside whether the frame was destroyed. The flag itself must outlive the frame.
    explicit FrameLife(bool& alive) : alive(alive) { alive = true; }
    ~FrameLife() { alive = false; }
    bool& alive;
};

enum class Abandon { ExecutorDestroyed, CompletionDropped };

Task<void> waitsInChild(Abandon abandon, Completion<void>& kept, bool& childAlive) {
    FrameLife life(childAlive);
    if (abandon == Abandon::ExecutorDestroyed) {
        co_await sleepFor(1h);
    } else {
        co_await completionOf<void>([&](Completion<void> complete) { kept = std::move(complete); });
    }
}

// Parent and child carry separate flags, because freeing one frame does not by itself show that
// the other was freed.
Task<void> waitsForChild(Abandon abandon, Completion<void>& kept, bool& parentAlive,
                         bool& childAlive) {
    FrameLife life(parentAlive);
    co_await waitsInChild(abandon, kept, childAlive);
}

TEST(Task, AnAbandonedWaitFreesTheTaskWithoutAnOutcome) {
    for (const Abandon abandon : {Abandon::ExecutorDestroyed, Abandon::CompletionDropped}) {
        SCOPED_TRACE(static_cast<int>(abandon));
        bool parentAlive = false;
        bool childAlive = false;
        Completion<void> kept;
        Outcomes<void> outcomes;
        {
            // This scope exists to end the executor's life: in the first case its destruction must
            // free both frames, which the checks after the block confirm.
            ManualExecutor executor;
            spawn(executor, waitsForChild(abandon, kept, parentAlive, childAlive),
                  outcomes.receiver());
            executor.runUntilIdle();
            ASSERT_TRUE(parentAlive);
            ASSERT_TRUE(childAlive);
            if (abandon == Abandon::CompletionDropped) {
                // Dropping the completion frees the frames at once, without another run of the
                // executor; checking here keeps the executor's destruction from hiding a leak.
                kept = nullptr;
                EXPECT_FALSE(childAlive);
                EXPECT_FALSE(parentAlive);
            }
        }
        EXPECT_FALSE(childAlive);
        EXPECT_FALSE(parentAlive);
        EXPECT_TRUE(outcomes.received.empty());
    }
}

TEST(Task, AnOperationThatDropsItsCompletionAtOnceFailsTheAwait) {
    ManualExecutor executor;
    Outcomes<int> outcomes;
    // The lambda object is gone after this statement while its coroutine runs later, so it must
    // have no captures. Its operation discards the completion before the wait has begun, which
    // makes the await throw instead of freeing the task silently.
    spawn(
        executor, []() -> Task<int> { co_return co_await completionOf<int>([](auto) {}); }(),
        outcomes.receiver());
    executor.runUntilIdle();
    ASSERT_EQ(outcomes.received.size(), 1u);
    EXPECT_THROW(outcomes.received[0].value(), std::logic_error);
}

TEST(Task, AStartedOperationAnswersItsTaskOnItsExecutorWhenEverItEnds) {
    enum class End { beforeTheAwait, afterTheAwait, onAnotherThread };
    for (const End end : {End::beforeTheAwait, End::afterTheAwait, End::onAnotherThread}) {
        SCOPED_TRACE(static_cast<int>(end));
        ManualExecutor executor;
        Completion<int> complete;
        int started = 0;
        // The operation begins here, before there is an executor for the task, so an early result
        // has to be kept until something awaits it.
        Task<int> task = startNow<int>([&](Completion<int> done) {
            ++started;
            complete = std::move(done);
        });
        EXPECT_EQ(started, 1) << "begun at the call, before anything awaits it";
        if (end == End::beforeTheAwait) complete(Outcome<int>(7));

        Outcomes<int> outcomes;
        bool onItsExecutor = false;
        // The receiver notes whether it runs on the executor, since in the third case the
        // completion is called from a foreign thread.
        spawn(executor, std::move(task), [&](Outcome<int> outcome) {
            onItsExecutor = executor.isCurrent();
            outcomes.received.push_back(std::move(outcome));
        });
        executor.runUntilIdle();
        if (end == End::afterTheAwait) complete(Outcome<int>(7));
        if (end == End::onAnotherThread) std::thread([&] { complete(Outcome<int>(7)); }).join();
        // A second completion must be ignored: the outcome stays 7, and the received count stays
        // 1.
        complete(Outcome<int>(8));
        executor.runUntilIdle();

        EXPECT_EQ(started, 1);
        ASSERT_EQ(outcomes.received.size(), 1u);
        EXPECT_EQ(outcomes.received[0].value(), 7) << "the first outcome counts";
        EXPECT_TRUE(onItsExecutor);
    }
}

Task<void> awaitsStarted(Completion<void>& kept, bool& alive) {
    FrameLife life(alive);
    co_await startNow<void>([&](Completion<void> done) { kept = std::move(done); });
}

TEST(Task, AStartedOperationThatDropsItsCompletionEndsItsTaskAsADroppedWaitDoes) {
    ManualExecutor executor;
    Outcomes<int> early;
    // The completion dies inside the call to startNow, so when the task is awaited there is
    // already nothing left to wait for.
    spawn(executor, startNow<int>([](Completion<int>) {}), early.receiver());
    executor.runUntilIdle();
    ASSERT_EQ(early.received.size(), 1u) << "dropped before the await: the await fails";
    EXPECT_THROW(early.received[0].value(), std::logic_error);

    Completion<void> kept;
    bool alive = false;
    Outcomes<void> waiting;
    spawn(executor, awaitsStarted(kept, alive), waiting.receiver());
    executor.runUntilIdle();
    ASSERT_TRUE(alive);
    // The task is suspended at its await by now, so this takes the other path: the frame is freed
    // immediately and no outcome is reported.
    kept = nullptr;
    EXPECT_FALSE(alive) << "dropped while awaited: the task is freed";
    executor.runUntilIdle();
    EXPECT_TRUE(waiting.received.empty());

    // Nobody awaits: the operation ends unobserved.
    Completion<int> late;
    // The returned task is destroyed at the end of this statement while `late` lives on; calling
    // it afterwards must be harmless and must queue nothing.
    static_cast<void>(startNow<int>([&](Completion<int> done) { late = std::move(done); }));
    late(Outcome<int>(1));
    EXPECT_EQ(executor.pendingCount(), 0u);
}

}  // namespace
}  // namespace quelvo
