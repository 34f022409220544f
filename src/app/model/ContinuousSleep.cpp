/*
 * Waits in short executor sleeps, reading the clock again after each one.
 */
#include "model/ContinuousSleep.hpp"

#include <algorithm>

namespace quelvo {

Task<void> sleepContinuous(const ContinuousClock& clock, Nanoseconds delay) {
    const Nanoseconds deadline = clock.now() + delay;
    // A 600 ms delay sleeps about 250, 250, then 100 ms; zero or less returns without sleeping.
    for (Nanoseconds left = delay; left > Nanoseconds::zero(); left = deadline - clock.now()) {
        co_await sleepFor(std::min(left, continuousWaitStep));
    }
}

Task<void> sleepContinuous(std::shared_ptr<const ContinuousClock> clock, Nanoseconds delay) {
    co_await sleepContinuous(*clock, delay);
}

}  // namespace quelvo
