/*
 * Formats a time point in the machine's local time zone through the C library.
 */
#include "base/LocalDateText.hpp"

#include <ctime>

namespace quelvo {

std::string abbreviatedLocalDateTime(SystemTime time) {
    // Flooring rounds towards the past, so half a second before the epoch gives -1, not 0.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%b %-d, %Y at %-I:%M %p", &local);
    return text;
}

}  // namespace quelvo
