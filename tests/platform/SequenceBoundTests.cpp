#include "platform/SequenceBound.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Where each step of an object's life ran, written from the queue and read by the test.
struct Trail {
    std::mutex mutex;
    std::vector<std::string> steps;
    std::vector<std::thread::id> threads;

    void add(std::string step) {
        std::lock_guard lock(mutex);
        steps.push_back(std::move(step));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> stepsSoFar() {
        std::lock_guard lock(mutex);
        return steps;
    }
    bool allOn(std::thread::id thread) {
        std::lock_guard lock(mutex);
        for (const std::thread::id ran : threads) {
            if (ran != thread) return false;
        }
        return !threads.empty();
    }
};

class Recorder : public std::enable_shared_from_this<Recorder> {
  public:
    Recorder(std::shared_ptr<Trail> trail, std::string name)
        : trail_(std::move(trail)), name_(std::move(name)) {
        if (name_.empty()) throw std::invalid_argument("a recorder needs a name");
        trail_->add("made " + name_);
    }
    ~Recorder() { trail_->add("destroyed " + name_); }

    void note(const std::string& text) { trail_->add(text); }

  private:
    std::shared_ptr<Trail> trail_;
    std::string name_;
};

// The queue's thread, learnt from the queue itself.
std::thread::id threadOf(SerialQueue& queue) {
    std::promise<std::thread::id> id;
    queue.post([&] { id.set_value(std::this_thread::get_id()); });
    return id.get_future().get();
}

// Returns once everything posted to `queue` before it has run.
void drain(SerialQueue& queue) {
    std::promise<void> reached;
    queue.post([&] { reached.set_value(); });
    reached.get_future().wait();
}

class SequenceBoundTest : public ::testing::Test {
  protected:
    // A handle that went as the test ended posted the release of its object, and the release
    // posts the deletion: two rounds of the queue, or the queue would drop the deletion as it
    // goes and leave the object undeleted.
    void TearDown() override {
        drain(*queue);
        drain(*queue);
    }

    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("quelvo.bound");
    std::shared_ptr<Trail> trail = std::make_shared<Trail>();
};

TEST_F(SequenceBoundTest, TheObjectLivesAndDiesOnItsExecutorAndTakesCallsInOrder) {
    const std::thread::id queueThread = threadOf(*queue);
    auto bound = std::make_unique<SequenceBound<Recorder>>(queue, trail, std::string("board"));
    std::string text = "first";
    bound->post(&Recorder::note, text);
    text = "changed after posting";
    bound->post([](Recorder& recorder) { recorder.note("second"); });
    bound->post(&Recorder::note, std::string("third"));
    const std::shared_future<void> gone = bound->gone();
    bound.reset();
    gone.get();

    EXPECT_EQ(trail->stepsSoFar(), (std::vector<std::string>{"made board", "first", "second",
                                                             "third", "destroyed board"}));
    EXPECT_TRUE(trail->allOn(queueThread));
    EXPECT_NE(queueThread, std::this_thread::get_id());
}

TEST_F(SequenceBoundTest, WhoeverLetsGoLastTheObjectDiesOnItsExecutor) {
    const std::thread::id queueThread = threadOf(*queue);
    auto bound = std::make_unique<SequenceBound<Recorder>>(queue, trail, std::string("kept"));
    std::promise<std::shared_ptr<Recorder>> lent;
    bound->post([&](Recorder& recorder) { lent.set_value(recorder.shared_from_this()); });
    std::shared_ptr<Recorder> held = lent.get_future().get();
    const std::shared_future<void> gone = bound->gone();
    bound.reset();
    drain(*queue);
    EXPECT_EQ(gone.wait_for(0s), std::future_status::timeout) << "still held by the test";

    held.reset();
    gone.get();
    EXPECT_EQ(trail->stepsSoFar().back(), "destroyed kept");
    EXPECT_TRUE(trail->allOn(queueThread)) << "not destroyed on the test's thread";
}

TEST_F(SequenceBoundTest, AFailedConstructionDropsEveryCallAndSaysWhy) {
    SequenceBound<Recorder> bound(queue, trail, std::string());
    bool called = false;
    bound.post([&](Recorder&) { called = true; });
    drain(*queue);
    EXPECT_FALSE(called);
    EXPECT_TRUE(trail->stepsSoFar().empty());
    EXPECT_THROW(bound.gone().get(), std::invalid_argument);
}

// The answer is worked out on the object's queue in the call's place among the posts, and
// reaches the task only as its own executor runs.
TEST_F(SequenceBoundTest, ACallAnswersOnTheCallersExecutorInItsPlaceAmongThePosts) {
    const std::thread::id queueThread = threadOf(*queue);
    SequenceBound<Recorder> bound(queue, trail, std::string("board"));
    ManualExecutor caller;
    bound.post(&Recorder::note, std::string("before"));
    // Holds the queue until the call is on it, so that it cannot answer while the caller runs.
    std::promise<void> release;
    bound.post([held = release.get_future().share()](Recorder&) { held.wait(); });
    auto askAndRead = [this](Recorder& recorder, const std::string& text) {
        recorder.note(text);
        return trail->stepsSoFar();
    };
    std::optional<Outcome<std::vector<std::string>>> answer;
    std::thread::id answeredOn;
    spawn(caller, bound.call(askAndRead, std::string("asked")),
          [&](Outcome<std::vector<std::string>> outcome) {
              answer.emplace(std::move(outcome));
              answeredOn = std::this_thread::get_id();
          });
    caller.runUntilIdle();
    bound.post(&Recorder::note, std::string("after"));
    release.set_value();
    drain(*queue);
    EXPECT_FALSE(answer.has_value()) << "answered before the caller's executor ran";

    ASSERT_TRUE(caller.runUntil([&] { return answer.has_value(); }, 10s));
    EXPECT_EQ(answer->value(), (std::vector<std::string>{"made board", "before", "asked"}));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(trail->stepsSoFar(),
              (std::vector<std::string>{"made board", "before", "asked", "after"}));
    EXPECT_TRUE(trail->allOn(queueThread));
}

// What a call cannot answer reaches the caller as its error: the work's own, or that no object
// took it.
TEST_F(SequenceBoundTest, ACallThatCannotAnswerFailsWithWhy) {
    auto scoreOf = [](Recorder& recorder) -> int {
        recorder.note("asked");
        throw std::invalid_argument("no score yet");
    };
    struct Case {
        const char* name;
        std::function<Task<int>()> call;
        std::string error;
    };
    const SequenceBound<Recorder> kept(queue, trail, std::string("kept"));
    const std::vector<Case> cases = {
        {"the work throws", [&] { return kept.call(scoreOf); }, "no score yet"},
        {"the construction threw",
         [&] {
             SequenceBound<Recorder> bound(queue, trail, std::string());
             return bound.call([](Recorder&) { return 1; });
         },
         SequenceGone().what()},
        {"the handle went before the call was awaited",
         [&] {
             auto bound = std::make_unique<SequenceBound<Recorder>>(queue, trail, "board");
             Task<int> call = bound->call([](Recorder&) { return 1; });
             bound.reset();
             return call;
         },
         SequenceGone().what()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor caller;
        std::optional<Outcome<int>> answer;
        spawn(caller, c.call(), [&](Outcome<int> outcome) { answer.emplace(std::move(outcome)); });
        ASSERT_TRUE(caller.runUntil([&] { return answer.has_value(); }, 10s));
        ASSERT_FALSE(answer->ok());
        EXPECT_EQ(messageOf(answer->error(), ""), c.error);
    }
}

// A stopped caller ends at once; the call already on the queue still runs there, in its place,
// and its answer is dropped.
TEST_F(SequenceBoundTest, ACancelledCallerEndsAtOnceAndDropsTheAnswer) {
    SequenceBound<Recorder> bound(queue, trail, std::string("board"));
    std::promise<void> release;
    bound.post([held = release.get_future().share()](Recorder&) { held.wait(); });
    ManualExecutor caller;
    std::stop_source stop;
    std::vector<Outcome<int>> outcomes;
    auto ask = [](Recorder& recorder) {
        recorder.note("asked");
        return 7;
    };
    spawn(
        caller, bound.call(ask), [&](Outcome<int> outcome) { outcomes.push_back(outcome); },
        stop.get_token());
    caller.runUntilIdle();
    stop.request_stop();
    caller.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes.front().cancelled());

    release.set_value();
    drain(*queue);
    caller.runUntilIdle();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(trail->stepsSoFar(), (std::vector<std::string>{"made board", "asked"}));
}

}  // namespace
}  // namespace quelvo
