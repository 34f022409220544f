/*
 * Defines a two-value enum with its table of names, then checks the conversions built on that
 * table: value to raw text and title, raw text back to value, and JSON to value with a refusal
 * that names the path.
 */
#include "base/EnumTable.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/JsonError.hpp"

namespace quelvo {

enum class Weather { sunny, partlyCloudy };

// Stands outside the unnamed namespace, since a specialization must be declared in a namespace
// that encloses its template.
template <>
struct EnumRows<Weather> {
    static constexpr EnumTable table{std::array<EnumName<Weather>, 2>{{
        {Weather::sunny, "sunny", "Sunny"},
        {Weather::partlyCloudy, "partlyCloudy", "Partly cloudy"},
    }}};
    static constexpr std::string_view refusal = "is not a kind of weather";
};

namespace {

TEST(EnumTable, ReadsBackEveryRawValueAndNothingElse) {
    EXPECT_EQ(EnumRows<Weather>::table.values(),
              (std::array<Weather, 2>{Weather::sunny, Weather::partlyCloudy}));
    for (Weather weather : EnumRows<Weather>::table.values()) {
        EXPECT_EQ(enumFromRaw<Weather>(rawValue(weather)), weather);
    }
    EXPECT_EQ(rawValue(Weather::partlyCloudy), "partlyCloudy");
    EXPECT_EQ(title(Weather::partlyCloudy), "Partly cloudy");
    // Near misses: the titles, a trailing space and a changed letter case must not match a raw
    // value.
    for (const char* text : {"", "Sunny", "sunny ", "partlycloudy", "Partly cloudy"}) {
        EXPECT_EQ(enumFromRaw<Weather>(text), std::nullopt) << text;
    }
}

TEST(EnumTable, JsonHoldsTheRawValueAndRefusesAnyOtherWithThePath) {
    EXPECT_EQ(decodeJson<Weather>(R"("partlyCloudy")", 64), Weather::partlyCloudy);
    // A string outside the table gives the enum's own refusal text, while a number fails earlier
    // as no string at all.
    const struct {
        const char* document;
        const char* problem;
    } refusals[] = {{R"("Sunny")", "is not a kind of weather"}, {"1", "is not a string"}};
    for (const auto& refusal : refusals) {
        try {
            decodeJson<Weather>(refusal.document, 64);
            ADD_FAILURE() << refusal.document << " was read";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), "$") << refusal.document;
            EXPECT_EQ(error.problem(), refusal.problem) << refusal.document;
        }
    }
}

}  // namespace
}  // namespace quelvo
