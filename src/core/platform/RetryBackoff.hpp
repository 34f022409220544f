#pragma once

#include <algorithm>

#include "platform/Clock.hpp"

namespace quelvo {

// The waits between attempts at something that keeps failing: the first wait, doubled after
// every further failure up to a bound, so that a peer that is gone for long is not hammered and
// one that comes back is tried again soon. A success starts again from the first wait.
class RetryBackoff {
  public:
    constexpr RetryBackoff(Nanoseconds first, Nanoseconds bound)
        : first_(first), bound_(std::max(first, bound)), next_(first) {}

    // The wait before the next attempt.
    constexpr Nanoseconds next() {
        const Nanoseconds wait = next_;
        next_ = std::min(next_ * 2, bound_);
        return wait;
    }
    constexpr void reset() { next_ = first_; }

  private:
    Nanoseconds first_;
    Nanoseconds bound_;
    Nanoseconds next_;
};

}  // namespace quelvo
