#include "model/ContinuousSleep.hpp"

#include <algorithm>
#include <chrono>

namespace quelvo {
namespace {

// How late a wait may end after a wake-up.
constexpr Nanoseconds longestStep = std::chrono::milliseconds(250);

}  // namespace

Task<void> sleepContinuous(const ContinuousClock& clock, Nanoseconds delay) {
    const Nanoseconds deadline = clock.now() + delay;
    for (Nanoseconds left = delay; left > Nanoseconds::zero(); left = deadline - clock.now()) {
        co_await sleepFor(std::min(left, longestStep));
    }
}

Task<void> sleepContinuous(std::shared_ptr<const ContinuousClock> clock, Nanoseconds delay) {
    co_await sleepContinuous(*clock, delay);
}

}  // namespace quelvo
