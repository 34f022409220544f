/*
 * Keeps pending work in a map ordered by deadline and then by posting order, and runs it on
 * whichever thread calls the run methods. Posts and timers enter through schedule; runOneDueAt
 * takes them out one at a time and moves virtual time up to the deadline of the item it takes. The
 * mutex guards the map, the time and the running thread's id, but is not held while work runs, so
 * work can itself post or read the time.
 */
#include "platform/ManualExecutor.hpp"

#include <algorithm>

namespace quelvo {

ManualExecutor::ManualExecutor(Nanoseconds start) : now_(start) {}

void ManualExecutor::post(Work work) {
    schedule(now(), Nanoseconds{0}, std::move(work));
}

TimerHandle ManualExecutor::postAt(Nanoseconds deadline, Work work) {
    return schedule(deadline, Nanoseconds{0}, std::move(work));
}

TimerHandle ManualExecutor::repeat(Nanoseconds first, Nanoseconds period, Nanoseconds, Work work) {
    // A period of zero marks one-shot work, so a repeat asked for with zero or less gets 1 ns: it
    // stays a repeat, and each turn still moves its deadline forward.
    return schedule(first, period > Nanoseconds{0} ? period : Nanoseconds{1}, std::move(work));
}

bool ManualExecutor::isCurrent() const {
    std::lock_guard lock(mutex_);
    return runningThread_ == std::this_thread::get_id();
}

Nanoseconds ManualExecutor::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

TimerHandle ManualExecutor::schedule(Nanoseconds deadline, Nanoseconds period, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Notified under the lock: a test that sees this work may end and destroy the executor at
    // once, and a poster still inside notify_all would then touch a destroyed condition variable.
    std::lock_guard lock(mutex_);
    items_.emplace(Key{deadline, sequence_++}, Item{std::move(work), cancelled, period});
    posted_.notify_all();
    return TimerHandle(cancelled);
}

bool ManualExecutor::runOneDueAt(Nanoseconds limit) {
    Item item;
    {
        std::lock_guard lock(mutex_);
        // Cancelled items stay in the map until they reach the front, and are dropped here without
        // moving time.
        while (!items_.empty() && items_.begin()->second.cancelled->load()) {
            items_.erase(items_.begin());
        }
        if (items_.empty() || items_.begin()->first.first > limit) return false;
        auto first = items_.begin();
        const Nanoseconds deadline = first->first.first;
        item = std::move(first->second);
        items_.erase(first);
        if (deadline > now_) now_ = deadline;
        if (item.period > Nanoseconds{0}) {
            // The next turn counts from the deadline, not from the current time, so repeats do not
            // drift: first 10 and period 5, advanced to 22, runs at 10, 15 and 20. It is queued
            // before the work runs and shares the cancelled flag, so a cancel during the work
            // stops it too.
            items_.emplace(Key{deadline + item.period, sequence_++},
                           Item{item.work, item.cancelled, item.period});
        }
        runningThread_ = std::this_thread::get_id();
    }
    item.work();
    std::lock_guard lock(mutex_);
    runningThread_ = {};
    return true;
}

std::size_t ManualExecutor::runUntilIdle() {
    std::size_t count = 0;
    while (runOneDueAt(now())) ++count;
    return count;
}

std::size_t ManualExecutor::advance(Nanoseconds by) {
    return advanceTo(now() + by);
}

std::size_t ManualExecutor::advanceTo(Nanoseconds time) {
    std::size_t count = 0;
    while (runOneDueAt(time)) ++count;
    std::lock_guard lock(mutex_);
    if (time > now_) now_ = time;
    return count;
}

bool ManualExecutor::waitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] {
        for (const auto& [key, item] : items_) {
            // Items are in deadline order, so the first one not yet due ends the search.
            if (key.first > now_) return false;
            if (!item.cancelled->load()) return true;
        }
        return false;
    });
}

namespace {
constexpr std::chrono::milliseconds doneRecheck{5};
}  // namespace

bool ManualExecutor::runUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return done();
        // `done` may turn true on another thread that posts nothing here, so look again often.
        if (waitForWork(std::min(left, doneRecheck))) runUntilIdle();
    }
    return true;
}

std::size_t ManualExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& entry : items_) count += entry.second.cancelled->load() ? 0 : 1;
    return count;
}

}  // namespace quelvo
