/*
 * Converts single values for JSON records: NaN and both infinities become 0.0, while finite
 * numbers pass through unchanged.
 */
#include "health/HealthJson.hpp"

#include <cmath>

#include "base/Text.hpp"

namespace quelvo::healthjson {

double finite(double number) {
    return std::isfinite(number) ? number : 0.0;
}

std::string text(std::string_view value) {
    return text::replacingInvalidUtf8(value);
}

std::string date(SystemTime time) {
    return formatInternetDate(time);
}

}  // namespace quelvo::healthjson
