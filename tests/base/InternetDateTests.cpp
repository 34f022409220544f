/*
 * Holds the date functions to one strict text form, in both directions, and to the range of the
 * time point. Formatting is checked with and without milliseconds, parsing with offsets, fractions
 * and a long list of refusals, and the conversion to and from a double count of milliseconds at
 * its unusable inputs.
 */
#include "base/InternetDate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quelvo {
namespace {

using namespace std::chrono;

// Does no checks of its own, so the callers must pass a real calendar date.
SystemTime utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(InternetDate, WritesWholeSecondsInUtc) {
    // The 999 milliseconds show that the short form cuts the fraction off: rounding to the nearest
    // second would give 46.
    const SystemTime time = utc(2026, 12, 31, 1, 23, 45) + milliseconds{999};
    EXPECT_EQ(formatInternetDate(time), "2026-12-31T01:23:45Z");
    EXPECT_EQ(formatInternetDateMilliseconds(time), "2026-12-31T01:23:45.999Z");
    EXPECT_EQ(formatInternetDate(SystemTime{}), "1970-01-01T00:00:00Z");
    // Before 1970 the second still rounds down.
    EXPECT_EQ(formatInternetDate(SystemTime{} - milliseconds{1}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(formatInternetDateMilliseconds(utc(2026, 3, 1, 17, 30, 0)),
              "2026-03-01T17:30:00.000Z");
}

TEST(InternetDate, RoundTripsWhatItWrites) {
    // A leap day, the turn of a century, a date before 1970 and one close to the upper end of the
    // range.
    for (const SystemTime time : {utc(2024, 2, 29, 23, 59, 59), utc(2000, 1, 1, 0, 0, 0),
                                  utc(1969, 7, 20, 20, 17, 40), utc(2262, 1, 1, 0, 0, 0)}) {
        EXPECT_EQ(parseInternetDate(formatInternetDate(time)), time);
        EXPECT_EQ(parseInternetDate(formatInternetDateMilliseconds(time + milliseconds{250}),
                                    FractionalSeconds::allowed),
                  time + milliseconds{250});
    }
}

// The earliest second a time point holds lies on a day that began before its range: the date is
// written from that second, not from the day's start.
TEST(InternetDate, WritesTheEarliestTimeItReads) {
    // The range starts at 00:12:43.145 that day, so 00:12:44 is the first whole second that fits.
    const std::optional<SystemTime> earliest = parseInternetDate("1677-09-21T00:12:44Z");
    ASSERT_TRUE(earliest);
    EXPECT_EQ(formatInternetDate(*earliest), "1677-09-21T00:12:44Z");
    EXPECT_EQ(formatInternetDateMilliseconds(SystemTime::min()), "1677-09-21T00:12:43.145Z");
    // The last instant ends in .854775807 seconds, and the digits after the milliseconds are
    // dropped.
    EXPECT_EQ(formatInternetDateMilliseconds(SystemTime::max()), "2262-04-11T23:47:16.854Z");
}

TEST(InternetDate, ReadsOffsetsAndFractions) {
    const SystemTime noon = utc(2026, 3, 1, 12, 0, 0);
    // The offset is subtracted to reach UTC: 13:30 less 1:30 is 12:00, and below, 07:00 less -5:00
    // is 12:00 too.
    EXPECT_EQ(parseInternetDate("2026-03-01T13:30:00+01:30"), noon);
    EXPECT_EQ(parseInternetDate("2026-03-01T07:00:00-05:00"), noon);
    EXPECT_EQ(parseInternetDate("2026-03-01T12:00:00-00:00"), noon);
    EXPECT_EQ(parseInternetDate("2026-03-01T12:00:00.000Z", FractionalSeconds::allowed), noon);
    EXPECT_EQ(parseInternetDate("2026-03-01T12:00:00.5+00:00", FractionalSeconds::allowed),
              noon + milliseconds{500});
    // A time point counts nanoseconds, so the tenth digit is read and dropped.
    EXPECT_EQ(parseInternetDate("2026-03-01T12:00:00.1234567891Z", FractionalSeconds::allowed),
              noon + nanoseconds{123456789});
    // A date across midnight by its offset.
    EXPECT_EQ(parseInternetDate("2026-03-01T00:30:00+01:00"), utc(2026, 2, 28, 23, 30, 0));
}

TEST(InternetDate, RefusesInvalidText) {
    // These are parsed without FractionalSeconds::allowed, so even the well-formed .250 must fail.
    const char* refused[] = {
        "2026-13-01T00:00:00Z",       // month 13
        "2026-02-30T00:00:00Z",       // February 30
        "2025-02-29T00:00:00Z",       // not a leap year
        "2026-00-10T00:00:00Z",       // month 0
        "2026-01-01T24:00:00Z",       // hour 24
        "2026-01-01T00:60:00Z",       // minute 60
        "2026-01-01T00:00:60Z",       // leap second
        "2026-01-01T00:00:00",        // no zone
        "2026-01-01 00:00:00Z",       // space for T
        "2026-01-01t00:00:00z",       // lower-case letters
        "2026-01-01",                 // no time
        "2026-1-01T00:00:00Z",        // one-digit month
        "26-01-01T00:00:00Z",         // two-digit year
        "2026-01-01T00:00:00+0100",   // offset without colon
        "2026-01-01T00:00:00+24:00",  // offset hour 24
        "2026-01-01T00:00:00Z ",      // trailing space
        " 2026-01-01T00:00:00Z",      // leading space
        "2026-01-01T00:00:00.Z",      // empty fraction
        "2026-01-01T00:00:00.250Z",   // fraction where none is allowed
        "+2026-01-01T00:00:00Z",      // sign
        "9999-12-31T23:59:59Z",       // beyond what a time point holds
        "1600-01-01T00:00:00Z",       //
        "",
    };
    for (const char* text : refused) {
        EXPECT_EQ(parseInternetDate(text), std::nullopt) << text;
    }
    // Repeated with fractions allowed, since in the list above any fraction is refused whatever
    // its digits. Here the empty fraction and the impossible day are the causes.
    EXPECT_EQ(parseInternetDate("2026-01-01T00:00:00.Z", FractionalSeconds::allowed), std::nullopt);
    EXPECT_EQ(parseInternetDate("2026-02-30T00:00:00.5Z", FractionalSeconds::allowed),
              std::nullopt);
}

TEST(InternetDate, ConvertsMillisecondsSince1970) {
    const SystemTime time = utc(2026, 12, 31, 1, 23, 45) + milliseconds{678};
    // A double holds this count exactly, as it is far below 2^53, so plain equality is right.
    EXPECT_EQ(millisecondsSince1970(time), 1798680225678.0);
    EXPECT_EQ(fromMillisecondsSince1970(1798680225678.0), time);
    EXPECT_EQ(fromMillisecondsSince1970(-1000.0), SystemTime{} - seconds{1});
    // The fraction of a millisecond survives: 1.5 becomes 1500 microseconds.
    EXPECT_EQ(fromMillisecondsSince1970(1.5), SystemTime{} + microseconds{1500});
    EXPECT_EQ(millisecondsSince1970(SystemTime{} + microseconds{1500}), 1.5);
    // Converting NaN, an infinity or a number beyond the integer's range is undefined in C++, so
    // these must be turned away before the conversion.
    EXPECT_EQ(fromMillisecondsSince1970(std::nan("")), std::nullopt);
    EXPECT_EQ(fromMillisecondsSince1970(1e300), std::nullopt);
    EXPECT_EQ(fromMillisecondsSince1970(-std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace quelvo
