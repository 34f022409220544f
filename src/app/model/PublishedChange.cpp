#include "model/PublishedChange.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "model/ContinuousSleep.hpp"

namespace quelvo {
namespace {

// The connections and the timer of one wait, in the awaiting frame. The completion rides with
// the pending timer, as a sleep's does: an executor that goes drops it with its work, and that
// frees the waiting task, whose frame then takes the connections with it. The frame itself only
// reaches the completion weakly, or it would keep itself alive.
class ChangeWait {
  public:
    ChangeWait(Executor& main, const std::function<bool()>& holds, ChangeDeadline deadline)
        : main_(main),
          holds_(holds),
          counting_(deadline.counting),
          end_((counting_ ? counting_->now() : main.clock().now()) + deadline.delay) {}
    ~ChangeWait() { drop(); }
    ChangeWait(const ChangeWait&) = delete;
    ChangeWait& operator=(const ChangeWait&) = delete;

    void begin(Completion<bool> done, const std::stop_token& stop,
               const std::vector<sigc::signal<void()>*>& changes) {
        auto shared = std::make_shared<Completion<bool>>(std::move(done));
        done_ = shared;
        for (sigc::signal<void()>* changed : changes) {
            connections_.push_back(changed->connect([this] {
                if (holds_()) settle(true);
            }));
        }
        arm(std::move(shared));
        // A cancelled wait lets go of what it watches at once, before its task unwinds.
        onStop_.emplace(stop, Drop{this});
    }

  private:
    struct Drop {
        ChangeWait* wait;
        void operator()() const { wait->drop(); }
    };

    void arm(std::shared_ptr<Completion<bool>> done) {
        if (!counting_) {
            timer_ = main_.postAt(end_, [this, done] { settle(holds_()); });
            return;
        }
        const Nanoseconds left = end_ - counting_->now();
        if (left <= Nanoseconds::zero()) return settle(holds_());
        timer_ = main_.postAfter(std::min(left, continuousWaitStep), [this, done] { arm(done); });
    }

    void settle(bool held) {
        const std::shared_ptr<Completion<bool>> done = done_.lock();
        if (!done) return;
        drop();
        (*done)(Outcome<bool>(held));
    }

    void drop() {
        done_.reset();
        timer_.cancel();
        for (sigc::connection& connection : connections_) connection.disconnect();
        connections_.clear();
    }

    Executor& main_;
    const std::function<bool()>& holds_;
    const ContinuousClock* counting_;
    const Nanoseconds end_;
    std::weak_ptr<Completion<bool>> done_;
    std::vector<sigc::connection> connections_;
    TimerHandle timer_;
    std::optional<std::stop_callback<Drop>> onStop_;
};

}  // namespace

Task<bool> whenHolds(Executor& main, std::function<bool()> holds, ChangeDeadline deadline,
                     std::vector<sigc::signal<void()>*> changes) {
    if (holds()) co_return true;
    ChangeWait wait(main, holds, deadline);
    co_return co_await completionOf<bool>([&](Completion<bool> done, std::stop_token stop) {
        wait.begin(std::move(done), stop, changes);
    });
}

}  // namespace quelvo
