#pragma once

#include "platform/Clock.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Sleeps until `delay` has passed on a clock that counts suspended time, so a machine that slept
// through the deadline ends the wait on waking instead of sleeping the whole delay again.
Task<void> sleepContinuous(const ContinuousClock& clock, Nanoseconds delay);

}  // namespace quelvo
