#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// Dates as the files and services write them: the RFC 3339 internet date-time
// ("2026-12-31T01:23:45Z"), and milliseconds since 1970 as JSON numbers.
using SystemTime = std::chrono::system_clock::time_point;

// UTC, whole seconds (rounded down), "Z".
std::string formatInternetDate(SystemTime time);

// UTC with three fractional digits (rounded down) and "Z": "2026-03-01T17:30:00.000Z".
std::string formatInternetDateMilliseconds(SystemTime time);

enum class FractionalSeconds { refused, allowed };

// "YYYY-MM-DDTHH:MM:SS", optionally "." and one or more digits, then "Z" or "+HH:MM"/"-HH:MM".
// Refuses a missing zone, a lower-case "t" or "z", a space for "T", a date that does not exist
// (month 13, February 30), second 60, a time outside what a time point holds (about 1677 to
// 2262), and fractional seconds unless they are allowed. Digits beyond nanoseconds are dropped.
std::optional<SystemTime> parseInternetDate(
    std::string_view text, FractionalSeconds fraction = FractionalSeconds::refused);

double millisecondsSince1970(SystemTime time);

// Nothing for a value that is not finite or lies beyond what a time point can hold.
std::optional<SystemTime> fromMillisecondsSince1970(double milliseconds);

}  // namespace quelvo
