#include "capture/CaptureTimestampMapper.hpp"

#include <cmath>

namespace quelvo {

std::optional<double> CaptureTimestampMapper::map(double source, double receivedAt) {
    if (!std::isfinite(source) || !std::isfinite(receivedAt)) return std::nullopt;
    const bool jumpedBack = previousSource && source < *previousSource - 1.0;
    double mapped = offset + source;
    const double drift = receivedAt - mapped;
    if (jumpedBack || drift > 5.0 || drift < -0.5) {
        offset = receivedAt - source;
        mapped = offset + source;
    }
    previousSource = source;
    return mapped;
}

}  // namespace quelvo
