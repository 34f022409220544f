#include "relay/RelayExpiry.hpp"

#include <cmath>

#include "base/InternetDate.hpp"

namespace quelvo {

bool expiresWithin(double expiresAtMilliseconds, double windowSeconds, WallTime now) {
    // Whole milliseconds subtract exactly, so a window's very end is inside it.
    const double ahead = expiresAtMilliseconds - millisecondsSince1970(now);
    return std::isfinite(ahead) && ahead > 0 && ahead <= windowSeconds * 1000;
}

}  // namespace quelvo
