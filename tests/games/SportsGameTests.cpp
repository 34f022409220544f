/*
 * Checks that a SportsGame is decoded from a snake_case JSON row, that bad rows are refused and
 * that label() joins its parts properly. The tests start from the sample given by sportsGameRow(),
 * and the later two change fields in a fresh copy for each case.
 */
#include "games/SportsGame.hpp"

#include <gtest/gtest.h>

#include "GameRows.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::decodeRow;
using testing::sportsGameRow;

TEST(SportsGame, DecodesTheSnakeCaseRow) {
    const SportsGame event = decodeRow<SportsGame>(sportsGameRow());
    EXPECT_EQ(event.id.lowerText(), "11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(event.schoolId->lowerText(), "99999999-8888-4777-8666-555555555555");
    EXPECT_EQ(event.sportName, "Volleyball");
    EXPECT_EQ(event.broadcastUrl, "https://youtu.be/AbCdEfGhI_-");
    EXPECT_EQ(event.broadcastStatus, "upcoming");
    EXPECT_FALSE(event.schoolTimezone);
    EXPECT_EQ(event.zorvantaGameId->lowerText(), "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
}

TEST(SportsGame, RefusesAMissingIdOrABadUuid) {
    for (const auto& [key, value] : std::vector<std::pair<const char*, json>>{
             {"id", nullptr}, {"zorvanta_game_id", "6f1c"}, {"school_id", 12}, {"level", false}}) {
        json row = sportsGameRow();
        // Null is a marker of this table, meaning that the member is removed. The other values are
        // stored as they are: a UUID cut short, a number and a boolean where text belongs.
        if (value.is_null()) {
            row.erase(key);
        } else {
            row[key] = value;
        }
        EXPECT_THROW(decodeRow<SportsGame>(row), JsonError) << key;
    }
}

TEST(SportsGame, LabelJoinsGenderLevelAndSport) {
    struct Case {
        json gender, level, sport;
        const char* label;
    };
    // Several spellings of a gender share one word, while the unknown "co-ed" is kept with a
    // capital. Levels are capitalised word by word and lower-cased otherwise, so "JV" gives "Jv";
    // the sport stays as written. Null parts leave no stray blanks.
    for (const Case& c : std::vector<Case>{
             {"F", "junior varsity", "Soccer", "Girls Junior Varsity Soccer"},
             {"girls", "varsity", "Volleyball", "Girls Varsity Volleyball"},
             {"FEMALE", nullptr, nullptr, "Girls"},
             {"m", "JV", "Basketball", "Boys Jv Basketball"},
             {"Boys", nullptr, "Track", "Boys Track"},
             {"co-ed", "freshman", "Swim and Dive", "Co-ed Freshman Swim and Dive"},
             {nullptr, nullptr, "Soccer", "Soccer"},
             {nullptr, nullptr, nullptr, ""},
         }) {
        json row = sportsGameRow();
        row["gender"] = c.gender;
        row["level"] = c.level;
        row["sport_name"] = c.sport;
        EXPECT_EQ(decodeRow<SportsGame>(row).label(), c.label);
    }
}

}  // namespace
}  // namespace quelvo
