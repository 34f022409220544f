/*
 * Tests the catalogue of sports and the conversions to and from it. One table fixes order, raw
 * value, title and scoring support, and checks that raw value and title both lead back to the same
 * sport. Raw values and JSON are read strictly, whereas free text typed by a user is matched more
 * loosely.
 */
#include "games/BroadcastSport.hpp"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using Sport = BroadcastSport;

TEST(BroadcastSport, CatalogueInDeclarationOrder) {
    struct Row {
        Sport sport;
        std::string_view raw;
        std::string title;
        bool local;
        // The name of the setting that holds the sport's format, or nothing. Local scoring does
        // not imply one: water polo, soccer and lacrosse are scored locally without it.
        std::optional<std::string_view> field;
    };
    const Row rows[] = {
        {Sport::volleyball, "volleyball", "Volleyball", true, "period_format"},
        {Sport::water_polo, "water_polo", "Water Polo", true, std::nullopt},
        {Sport::basketball, "basketball", "Basketball", true, "period_structure"},
        {Sport::soccer, "soccer", "Soccer", true, std::nullopt},
        {Sport::field_hockey, "field_hockey", "Field Hockey", true, "period_structure"},
        {Sport::football, "football", "Football", true, "period_structure"},
        {Sport::flag_football, "flag_football", "Flag Football", true, "period_structure"},
        {Sport::baseball, "baseball", "Baseball", true, "scheduled_innings"},
        {Sport::softball, "softball", "Softball", true, "scheduled_innings"},
        {Sport::lacrosse, "lacrosse", "Lacrosse", true, std::nullopt},
        {Sport::rugby, "rugby", "Rugby", false, std::nullopt},
        {Sport::hockey, "hockey", "Hockey", false, std::nullopt},
        {Sport::tennis, "tennis", "Tennis", false, std::nullopt},
        {Sport::other, "other", "Other", false, std::nullopt},
    };
    // Must stop the test on a mismatch, because the loop indexes the catalogue by row number. It
    // also makes a newly added sport fail until it gets a row here.
    ASSERT_EQ(allBroadcastSports.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allBroadcastSports[i], row.sport) << row.raw;
        EXPECT_EQ(rawValue(row.sport), row.raw);
        EXPECT_EQ(title(row.sport), row.title);
        EXPECT_EQ(supportsLocalScoring(row.sport), row.local) << row.raw;
        EXPECT_EQ(localFormatField(row.sport), row.field) << row.raw;
        EXPECT_EQ(broadcastSportFromRawValue(row.raw), row.sport);
        EXPECT_EQ(matchingBroadcastSport(row.title), row.sport) << row.title;
    }
}

// No trimming, case folding or swapping of spaces for underscores happens here, so text typed by a
// user has to go through matchingBroadcastSport instead.
TEST(BroadcastSport, RawValuesAreExact) {
    for (const char* text : {"Volleyball", "VOLLEYBALL", " volleyball", "water polo", ""}) {
        EXPECT_EQ(broadcastSportFromRawValue(text), std::nullopt) << text;
    }
}

TEST(BroadcastSport, MatchesFreeSportText) {
    // Outer blanks, Unicode ones included, and case are ignored, and either the title or the raw
    // value matches. The inside must fit exactly: a double space, a tab or a hyphen fails, and
    // "ice hockey" is not taken for hockey.
    struct Case {
        std::string text;
        std::optional<Sport> sport;
    } const cases[] = {
        {" Water Polo\n", Sport::water_polo},
        {"VOLLEYBALL", Sport::volleyball},
        {"Volleyball", Sport::volleyball},
        {"field_hockey", Sport::field_hockey},
        {"\u00a0Tennis\u3000", Sport::tennis},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"beach volleyball", std::nullopt},
        {"Beach Volleyball", std::nullopt},
        {"field-hockey", std::nullopt},
        {"ice hockey", std::nullopt},
        {"field  hockey", std::nullopt},
        {"field\thockey", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(matchingBroadcastSport(c.text), c.sport) << c.text;
}

TEST(BroadcastSport, TravelsAsItsRawValue) {
    EXPECT_EQ(nlohmann::json(Sport::flag_football), "flag_football");
    EXPECT_EQ(parseJsonObject(R"({"sport":"water_polo"})", 100).required<Sport>("sport"),
              Sport::water_polo);
    // A display title, an unknown sport and a number are refused alike, so bad data raises an
    // error and does not turn into Sport::other.
    for (const char* bad :
         {R"({"sport":"Water Polo"})", R"({"sport":"curling"})", R"({"sport":3})"}) {
        EXPECT_THROW(parseJsonObject(bad, 100).required<Sport>("sport"), JsonError) << bad;
    }
}

}  // namespace
}  // namespace quelvo
