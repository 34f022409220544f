#pragma once

#include <string>

#include "base/InternetDate.hpp"

namespace quelvo {

// An abbreviated date with a short time, in local time: "Dec 31, 2026 at 9:05 AM".
std::string abbreviatedLocalDateTime(SystemTime time);

}  // namespace quelvo
