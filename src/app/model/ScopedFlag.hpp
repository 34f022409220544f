#pragma once

#include <memory>
#include <utility>

#include "model/Published.hpp"

namespace quelvo {

// Clears a flag of an owner on every way out of a scope (a task's end, its failure or its
// cancellation), unless the owner is gone by then.
template <typename Owner>
class ScopedFlag {
  public:
    using Flag = Published<bool>& (*)(Owner&);

    ScopedFlag(std::weak_ptr<Owner> owner, Flag flag) : owner_(std::move(owner)), flag_(flag) {}
    ~ScopedFlag() {
        if (auto alive = owner_.lock()) flag_(*alive).assign(false);
    }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

  private:
    std::weak_ptr<Owner> owner_;
    Flag flag_;
};

}  // namespace quelvo
