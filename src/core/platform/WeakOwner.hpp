#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/Executor.hpp"

namespace quelvo {

// An owner held weakly with the revision its work started at. A late result is dropped when the
// owner is gone, or when the owner has bumped that revision since (the state the work was for has
// been replaced). Made and checked on the owner's executor, where the revision changes.
template <typename Owner>
class WeakOwner {
  public:
    using Revision = std::uint64_t Owner::*;

    explicit WeakOwner(std::weak_ptr<Owner> owner, Revision revision = nullptr)
        : owner_(std::move(owner)), revision_(revision) {
        if (auto alive = owner_.lock(); alive && revision_) startedAt_ = (*alive).*revision_;
    }

    // The owner while it lives and still stands at the starting revision; null otherwise.
    std::shared_ptr<Owner> lock() const {
        auto owner = owner_.lock();
        if (owner && revision_ && (*owner).*revision_ != startedAt_) return nullptr;
        return owner;
    }

    // `deliver(Owner&, args...)` as a callable of `args...` that does nothing for a stale owner.
    template <typename F>
    auto bind(F deliver) const {
        return [self = *this, deliver = std::move(deliver)](auto&&... args) mutable {
            if (auto owner = self.lock()) deliver(*owner, std::forward<decltype(args)>(args)...);
        };
    }

    // Posts `work(Owner&)` to `executor`, where it runs only if the owner still lives then;
    // otherwise `whenGone` runs there, when given.
    template <typename F>
    void post(Executor& executor, F work, std::function<void()> whenGone = nullptr) const {
        executor.post(
            [self = *this, work = std::move(work), whenGone = std::move(whenGone)]() mutable {
                if (auto owner = self.lock()) {
                    work(*owner);
                } else if (whenGone) {
                    whenGone();
                }
            });
    }

  private:
    std::weak_ptr<Owner> owner_;
    Revision revision_;
    std::uint64_t startedAt_ = 0;
};

}  // namespace quelvo
