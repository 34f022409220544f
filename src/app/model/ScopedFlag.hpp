#pragma once

#include <memory>
#include <utility>

namespace quelvo {

// Clears a flag of an owner on every way out of a scope (a task's end, its failure or its
// cancellation), unless the owner is gone by then.
template <typename Owner>
class ScopedFlag {
  public:
    // The owner's own way to clear the flag, since only it may store it.
    using Clear = void (*)(Owner&);

    ScopedFlag(std::weak_ptr<Owner> owner, Clear clear) : owner_(std::move(owner)), clear_(clear) {}
    ~ScopedFlag() {
        if (auto alive = owner_.lock()) clear_(*alive);
    }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

  private:
    std::weak_ptr<Owner> owner_;
    Clear clear_;
};

}  // namespace quelvo
