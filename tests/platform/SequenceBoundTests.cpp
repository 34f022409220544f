#include "platform/SequenceBound.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace quelvo
