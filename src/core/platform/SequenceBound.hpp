#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// What a call answers when no object took it: its construction threw, or the handle went before
// the call was awaited.
class SequenceGone : public std::runtime_error {
  public:
    SequenceGone() : std::runtime_error("The object the call was for is gone.") {}
};

// An object that lives on one executor: it is made there, every call reaches it there as one
// posted task, in call order, and it is destroyed there. Nothing else touches it, so it needs no
// lock. Calls posted before the handle goes still run; calls that find no object (its
// construction threw) are dropped.
//
// The object is owned through a shared_ptr, so it may hand weak references of itself (through
// enable_shared_from_this) to the parts that call back into it. Whichever thread lets go of it
// last, its deletion is posted to the executor, and work still queued that holds it weakly finds
// it gone at once.
template <typename T>
class SequenceBound {
  public:
    // Makes `T(args...)` on `executor`; the arguments are moved there.
    template <typename... Args>
    explicit SequenceBound(std::shared_ptr<Executor> executor, Args&&... args)
        : executor_(std::move(executor)) {
        auto gone = std::make_shared<std::promise<void>>();
        gone_ = gone->get_future().share();
        auto made =
            std::make_shared<std::tuple<std::decay_t<Args>...>>(std::forward<Args>(args)...);
        executor_->post([slot = slot_, made, gone, executor = executor_] {
            try {
                T* object =
                    std::apply([](auto&... held) { return new T(std::move(held)...); }, *made);
                slot->object = std::shared_ptr<T>(object, Deleter{executor, gone});
            } catch (...) {
                gone->set_exception(std::current_exception());
            }
        });
    }

    ~SequenceBound() {
        executor_->post([slot = std::move(slot_)] { slot->object.reset(); });
    }
    SequenceBound(const SequenceBound&) = delete;
    SequenceBound& operator=(const SequenceBound&) = delete;

    // Runs `std::invoke(work, object, args...)` on the executor: `work` is a callable of `T&`
    // or a member function of T. The arguments are copied now and moved into the call there.
    template <typename F, typename... Args>
    void post(F work, Args... args) const {
        executor_->post(
            [slot = slot_, work = std::move(work), ... args = std::move(args)]() mutable {
                if (slot->object) std::invoke(work, *slot->object, std::move(args)...);
            });
    }

    // The same, for a task that needs the answer: it resumes on its own executor with what
    // `work` returned, copied there, or with the exception it threw. The call is posted as the
    // task first awaits it, and keeps its place in the order of posts. A cancelled task drops the
    // answer; a call that finds no object fails with SequenceGone; an executor that drops the call
    // unrun frees the task, as any dropped completion does.
    template <typename F, typename... Args>
    Task<std::decay_t<std::invoke_result_t<F&, T&, Args&&...>>> call(F work, Args... args) const {
        using Answer = std::decay_t<std::invoke_result_t<F&, T&, Args&&...>>;
        auto start = [slot = slot_, executor = executor_, work = std::move(work),
                      ... args = std::move(args)](Completion<Answer> done) mutable {
            executor->post([slot = std::move(slot), work = std::move(work),
                            ... args = std::move(args), done = std::move(done)]() mutable {
                if (!slot->object) {
                    done(Outcome<Answer>(std::make_exception_ptr(SequenceGone())));
                    return;
                }
                done(Outcome<Answer>::of([&]() -> Answer {
                    return std::invoke(work, *slot->object, std::move(args)...);
                }));
            });
        };
        return awaitAnswer<Answer>(std::move(start));
    }

    // Ready once the object was destroyed on the executor; holds the exception its construction
    // threw; broken when the executor dropped the object's construction or deletion unrun.
    std::shared_future<void> gone() const { return gone_; }

  private:
    // A coroutine of its own, holding only what `start` holds: the handle may go before the
    // task is awaited.
    template <typename Answer, typename Start>
    static Task<Answer> awaitAnswer(Start start) {
        co_return co_await completionOf<Answer>(std::move(start));
    }

    // Touched on the executor only.
    struct Slot {
        std::shared_ptr<T> object;
    };

    struct Deleter {
        std::shared_ptr<Executor> executor;
        std::shared_ptr<std::promise<void>> gone;
        // Lets go of the executor and the promise as it runs: weak references to the object may
        // wait in the executor's own queue and keep this deleter.
        void operator()(T* object) {
            std::exchange(executor, nullptr)->post([object, gone = std::exchange(gone, nullptr)] {
                delete object;
                gone->set_value();
            });
        }
    };

    std::shared_ptr<Executor> executor_;
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
    std::shared_future<void> gone_;
};

}  // namespace quelvo
