/*
 * Adds a stored offset to each source time and replaces that offset when the result strays too far
 * from the time of receipt.
 */
#include "capture/CaptureTimestampMapper.hpp"

#include <cmath>

namespace quelvo {

std::optional<double> CaptureTimestampMapper::map(double source, double receivedAt) {
    if (!std::isfinite(source) || !std::isfinite(receivedAt)) return std::nullopt;
    const bool jumpedBack = previousSource_ && source < *previousSource_ - jumpBackSeconds;
    double mapped = offset_ + source;
    const double drift = receivedAt - mapped;
    // With offset 0, source 100 received at 107 drifts by 7, so the offset becomes 7.
    if (jumpedBack || drift > lateDriftSeconds || drift < earlyDriftSeconds) {
        offset_ = receivedAt - source;
        mapped = offset_ + source;
    }
    previousSource_ = source;
    return mapped;
}

}  // namespace quelvo
