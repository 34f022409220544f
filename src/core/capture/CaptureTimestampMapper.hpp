#pragma once

#include <optional>

namespace quelvo {

// Turns capture timestamps into host-clock seconds: timestamps already on the host clock pass
// unchanged; another clock, a jump or a source running back is re-anchored to its receive time.
struct CaptureTimestampMapper {
    double offset = 0;
    std::optional<double> previousSource;

    std::optional<double> map(double source, double receivedAt);
};

}  // namespace quelvo
