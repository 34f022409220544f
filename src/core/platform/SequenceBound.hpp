#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/Executor.hpp"

namespace quelvo {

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

    // Ready once the object was destroyed on the executor; holds the exception its construction
    // threw; broken when the executor dropped the object's construction or deletion unrun.
    std::shared_future<void> gone() const { return gone_; }

  private:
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
