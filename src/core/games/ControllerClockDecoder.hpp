#pragma once

#include <string_view>

namespace quelvo {

namespace ControllerClockDecoder {

// "M:SS" or "MM:SS" in ASCII digits with seconds below 60, and nothing else.
bool isClock(std::string_view text);

}  // namespace ControllerClockDecoder

}  // namespace quelvo
