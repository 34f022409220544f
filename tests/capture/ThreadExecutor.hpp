/*
 * Runs posted work one item at a time on its own thread, ordered by deadline. postAt files an item
 * in a map under the mutex and wakes the loop in run, which sleeps until the earliest deadline and
 * calls the work with the mutex released. The destructor stops the loop and joins the thread,
 * dropping items still queued.
 */
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Executor.hpp"

namespace quelvo {

// A serial executor on a real thread and the host clock, for tests whose peers deliver on
// real time (a sound server).
class ThreadExecutor final : public Executor {
  public:
    ThreadExecutor() : thread_([this] { run(); }) {}
    ~ThreadExecutor() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void post(Work work) override { postAt(clock_.now(), std::move(work)); }
    TimerHandle postAt(Nanoseconds deadline, Work work) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(mutex_);
            // The sequence number breaks ties, so items with equal deadlines run in the order they
            // were posted.
            items_.emplace(std::pair{deadline, sequence_++}, Item{std::move(work), cancelled});
        }
        changed_.notify_all();
        return TimerHandle(cancelled);
    }
    TimerHandle repeat(Nanoseconds, Nanoseconds, Nanoseconds, Work) override {
        return TimerHandle();
    }
    const MonotonicClock& clock() const override { return clock_; }
    bool isCurrent() const override { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Item {
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (items_.empty()) {
                changed_.wait(lock);
                continue;
            }
            auto first = items_.begin();
            const Nanoseconds now = clock_.now();
            if (first->first.first > now) {
                // A new post cuts this wait short, so an item with an earlier deadline is picked
                // up on the next pass.
                changed_.wait_for(lock, first->first.first - now);
                continue;
            }
            // Taken out of the map before unlocking, because the work may itself post, which locks
            // mutex_ and changes items_.
            Item item = std::move(first->second);
            items_.erase(first);
            lock.unlock();
            if (!item.cancelled->load()) item.work();
            lock.lock();
        }
    }

    SystemMonotonicClock clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<std::pair<Nanoseconds, std::uint64_t>, Item> items_;
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    // Declared last: the thread starts during construction and run uses the members above at once.
    std::thread thread_;
};

}  // namespace quelvo
