#pragma once

#include "platform/Clock.hpp"

namespace quelvo {

// Whether an expiry on the wire (milliseconds since 1970) is finite, later than `now` and at
// most `windowSeconds` after it.
bool expiresWithin(double expiresAtMilliseconds, double windowSeconds, WallTime now);

}  // namespace quelvo
