#include "games/ControllerClockDecoder.hpp"

#include <algorithm>

namespace quelvo {

namespace {
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

bool ControllerClockDecoder::isClock(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view minutes = text.substr(0, colon);
    const std::string_view seconds = text.substr(colon + 1);
    if (seconds.find(':') != std::string_view::npos) return false;
    if (minutes.empty() || minutes.size() > 2 || seconds.size() != 2) return false;
    if (!allDigits(minutes) || !allDigits(seconds)) return false;
    return (seconds[0] - '0') * 10 + (seconds[1] - '0') < 60;
}

}  // namespace quelvo
