#pragma once

#include <chrono>
#include <memory>

#include "platform/Clock.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The longest step a wait on the continuous clock sleeps on the executor's: how late it may end
// after a wake-up.
inline constexpr Nanoseconds continuousWaitStep = std::chrono::milliseconds(250);

// Sleeps until `delay` has passed on a clock that counts suspended time, so a machine that slept
// through the deadline ends the wait on waking instead of sleeping the whole delay again.
Task<void> sleepContinuous(const ContinuousClock& clock, Nanoseconds delay);
// The same, holding the clock until the wait ends: a wake-up already on its way still reads it
// after the one who asked, and the clock with it, may have gone.
Task<void> sleepContinuous(std::shared_ptr<const ContinuousClock> clock, Nanoseconds delay);

}  // namespace quelvo
