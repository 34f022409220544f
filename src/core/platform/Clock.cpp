/*
 * Reads the system's monotonic, boot-time and calendar clocks.
 */
#include "platform/Clock.hpp"

#include <time.h>

namespace quelvo {
namespace {

Nanoseconds readClock(clockid_t id) {
    timespec value{};
    clock_gettime(id, &value);
    // Seconds and remainder add up in nanoseconds: 2 s and 5 ns give 2,000,000,005.
    return std::chrono::seconds(value.tv_sec) + Nanoseconds(value.tv_nsec);
}

}  // namespace

Nanoseconds SystemMonotonicClock::now() const {
    return readClock(CLOCK_MONOTONIC);
}

WallTime SystemWallClock::now() const {
    return std::chrono::system_clock::now();
}

Nanoseconds SystemContinuousClock::now() const {
    return readClock(CLOCK_BOOTTIME);
}

}  // namespace quelvo
