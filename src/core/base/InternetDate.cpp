/*
 * Converts time points to and from RFC 3339 text and milliseconds since 1970. Parsing moves one
 * position through the text from field to field, each helper advancing it only on success, and the
 * result is range-checked in whole seconds before the fraction is added. Formatting and the
 * millisecond conversions round toward the past, so times before 1970 keep a fraction that is not
 * negative.
 */
#include "base/InternetDate.hpp"

#include <fmt/format.h>

#include <cmath>

namespace quelvo {

namespace {

using namespace std::chrono;

std::string formatWithFraction(SystemTime time, bool milliseconds) {
    // In whole seconds: the first day a time point reaches began before the earliest time it
    // holds, so that day's start is out of its range.
    const auto second = floor<seconds>(time);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    // A time point spans about 1677 to 2262, so the year always has four digits.
    const int yearNumber = static_cast<int>(date.year());
    // One millisecond before 1970 has second -1 and millisecond -1, which leaves -1 + 1000 = 999
    // and prints as 23:59:59.999 of the day before.
    const hh_mm_ss clock{second - day + (floor<std::chrono::milliseconds>(time) - second)};
    std::string text =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", yearNumber,
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    clock.hours().count(), clock.minutes().count(), clock.seconds().count());
    if (milliseconds) text += fmt::format(".{:03}", clock.subseconds().count());
    text += 'Z';
    return text;
}

// Reads exactly `count` ASCII digits at `position`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count) {
    if (position + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

// Steps over `expected` if it comes next. On a mismatch the position stays, so the caller can try
// another character there, as the zone does with "Z" and then a sign.
bool literal(std::string_view text, std::size_t& position, char expected) {
    if (position >= text.size() || text[position] != expected) return false;
    ++position;
    return true;
}

}  // namespace

std::string formatInternetDate(SystemTime time) {
    return formatWithFraction(time, false);
}

std::string formatInternetDateMilliseconds(SystemTime time) {
    return formatWithFraction(time, true);
}

std::optional<SystemTime> parseInternetDate(std::string_view text, FractionalSeconds fraction) {
    std::size_t at = 0;
    const auto yearNumber = digits(text, at, 4);
    if (!yearNumber || !literal(text, at, '-')) return std::nullopt;
    const auto monthNumber = digits(text, at, 2);
    if (!monthNumber || !literal(text, at, '-')) return std::nullopt;
    const auto dayNumber = digits(text, at, 2);
    if (!dayNumber || !literal(text, at, 'T')) return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !literal(text, at, ':')) return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !literal(text, at, ':')) return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second) return std::nullopt;

    const year_month_day date{year{*yearNumber}, month{static_cast<unsigned>(*monthNumber)},
                              day{static_cast<unsigned>(*dayNumber)}};
    // The digits alone allow month 13 or hour 99; ok() checks the date against the calendar, leap
    // years included.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    nanoseconds subsecond{0};
    if (at < text.size() && text[at] == '.') {
        if (fraction == FractionalSeconds::refused) return std::nullopt;
        ++at;
        const std::size_t start = at;
        long long value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            // Digits after the ninth are stepped over but not added, so a fraction of any length
            // cannot overflow `value`.
            if (at - start < 9) value = value * 10 + (text[at] - '0');
        }
        if (at == start) return std::nullopt;
        // Scales to nanoseconds: ".25" has two digits, so 25 is multiplied by ten seven times to
        // give 250000000.
        for (std::size_t kept = std::min<std::size_t>(at - start, 9); kept < 9; ++kept) {
            value *= 10;
        }
        subsecond = nanoseconds{value};
    }

    minutes offset{0};
    if (literal(text, at, 'Z')) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '+' ? 1 : -1;
        ++at;
        const auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !literal(text, at, ':')) return std::nullopt;
        const auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
        // The offset is how far local time is ahead of UTC and is subtracted below: 12:00:00+02:00
        // gives 120 minutes and so 10:00:00 UTC.
        offset = minutes{sign * (*offsetHours * 60 + *offsetMinutes)};
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // Kept in whole seconds, which hold any four-digit year; the finer ticks of a time point would
    // overflow before the range check could refuse the value.
    const sys_seconds utc =
        sys_days{date} + hours{*hour} + minutes{*minute} + seconds{*second} - offset;
    // The partial seconds at both ends are left out: the earliest begins before min(), and a
    // fraction added to the last could pass max().
    if (utc < floor<seconds>(SystemTime::min()) + seconds{1} ||
        utc >= floor<seconds>(SystemTime::max())) {
        return std::nullopt;
    }
    return time_point_cast<SystemTime::duration>(utc) + subsecond;
}

// Whole milliseconds and the rest apart, so that a time of whole milliseconds converts exactly.
double millisecondsSince1970(SystemTime time) {
    const auto whole = floor<milliseconds>(time.time_since_epoch());
    const duration<double, std::milli> rest = time.time_since_epoch() - whole;
    return static_cast<double>(whole.count()) + rest.count();
}

std::optional<SystemTime> fromMillisecondsSince1970(double milliseconds) {
    // NaN has to go here, since both range comparisons below would be false for it.
    if (!std::isfinite(milliseconds)) return std::nullopt;
    const double whole = std::floor(milliseconds);
    const double limit = static_cast<double>(
        duration_cast<std::chrono::milliseconds>(SystemTime::duration::max()).count());
    // Has to precede the cast to long long, which is undefined for a double out of range. Refusing
    // the limit itself leaves room for the part of a millisecond added at the end.
    if (whole >= limit || whole <= -limit) return std::nullopt;
    const auto rest =
        duration_cast<SystemTime::duration>(duration<double, std::milli>(milliseconds - whole));
    return SystemTime{std::chrono::milliseconds{static_cast<long long>(whole)}} + rest;
}

}  // namespace quelvo
