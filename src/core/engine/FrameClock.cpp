/*
 * Turns host time into tick numbers and reports how far rendering lags behind them.
 */
#include "engine/FrameClock.hpp"

#include <cmath>
#include <limits>

namespace quelvo {

void FrameClock::start(double now) {
    epoch_ = now - stagingDelay;
    // At the starting instant the target is 0, so tick 0 is due at once with none missed.
    tick_ = -1;
}

std::optional<std::int64_t> FrameClock::target(double now) const {
    const double ticks = std::floor((now - stagingDelay - epoch_) * double(ticksPerSecond));
    if (!std::isfinite(ticks) || ticks < double(std::numeric_limits<std::int64_t>::min()) ||
        ticks >= double(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(ticks);
}

std::optional<FrameClock::Due> FrameClock::due(double now) const {
    const auto next = target(now);
    if (!next || tick_ >= *next) return std::nullopt;
    // With tick 10 rendered and target 14, ticks 11 to 13 are missed.
    const std::int64_t missed = *next - tick_ - 1;
    return Due{*next, missed, missed > maximumCatchUp};
}

}  // namespace quelvo
