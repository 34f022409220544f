/*
 * Checks how a game row in JSON becomes a LiveGame, and what the LiveGame then says about itself.
 * A table of cases drives stageLabel, which turns sport, status, period and period structure into
 * the short text for the stage of play. The decoding tests cover both key spellings, required
 * keys, wrong types, and a malformed situation that is dropped without losing the game; that last
 * one also follows the value on into scoreboardOf. Cases start from the shared valid row and alter
 * a few keys, except the camel-case one, which spells out its own.
 */
#include "games/LiveGame.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "GameRows.hpp"
#include "graphics/GameScoreboard.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::decodeRow;
using testing::liveGameRow;

struct StageCase {
    const char* sport;
    const char* status;
    json period;            // null: absent
    const char* structure;  // nullptr: no metadata
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StageCase& c, std::ostream* out) {
    *out << c.sport << " " << c.status << " " << c.period.dump() << " -> " << c.label;
}

class StageLabel : public ::testing::TestWithParam<StageCase> {};

// A null period is written into the row as JSON null, while the metadata key is touched only when
// the case names a structure.
TEST_P(StageLabel, FollowsTheSportsRules) {
    const StageCase& c = GetParam();
    json row = liveGameRow();
    row["sport"] = c.sport;
    row["status"] = c.status;
    row["current_period"] = c.period;
    if (c.structure) row["metadata"] = {{"period_structure", c.structure}};
    EXPECT_EQ(decodeRow<LiveGame>(row).stageLabel(), c.label);
}

// Status and period bounds come before the sport: a completed game is FINAL, a live one at period
// 99 is too, and a scheduled one is PRE-GAME even at period 2. Overtime counts on from regulation,
// so basketball's period 5 is OT1 after four quarters and period 3 is OT1 after two halves. In
// baseball two periods make an inning, odd ones being the top: 4 gives BOT 2. For the largest
// 64-bit period, period + 1 would overflow, so the halving must avoid that sum. Sport and
// structure are case-sensitive, as "Volleyball" and "Halves" show.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageLabel,
    ::testing::Values(StageCase{"basketball", "completed", 2, nullptr, "FINAL"},
                      StageCase{"basketball", "live", 99, nullptr, "FINAL"},
                      StageCase{"basketball", "scheduled", 2, nullptr, "PRE-GAME"},
                      StageCase{"basketball", "live", nullptr, nullptr, "PRE-GAME"},
                      StageCase{"basketball", "live", 0, nullptr, "PRE-GAME"},
                      StageCase{"basketball", "live", -3, nullptr, "PRE-GAME"},
                      StageCase{"volleyball", "live", 3, nullptr, "SET 3"},
                      StageCase{"soccer", "live", 6, nullptr, "PK"},
                      StageCase{"field_hockey", "live", 6, nullptr, "PS"},
                      StageCase{"soccer", "live", 5, nullptr, "ET"},
                      StageCase{"field_hockey", "live", 5, "halves", "ET"},
                      StageCase{"soccer", "live", 2, nullptr, "H2"},
                      StageCase{"soccer", "live", 2, "quarters", "H2"},
                      StageCase{"field_hockey", "live", 2, nullptr, "Q2"},
                      StageCase{"field_hockey", "live", 2, "halves", "H2"},
                      StageCase{"basketball", "live", 5, nullptr, "OT1"},
                      StageCase{"basketball", "live", 4, "Halves", "Q4"},
                      StageCase{"basketball", "live", 3, "halves", "OT1"},
                      StageCase{"basketball", "live", 2, "halves", "H2"},
                      StageCase{"football", "live", 6, nullptr, "OT2"},
                      StageCase{"flag_football", "live", 1, "halves", "H1"},
                      StageCase{"baseball", "live", 1, nullptr, "TOP 1"},
                      StageCase{"baseball", "live", 4, nullptr, "BOT 2"},
                      StageCase{"softball", "live", 3, nullptr, "TOP 2"},
                      StageCase{"baseball", "live", 2147483647, nullptr, "TOP 1073741824"},
                      StageCase{"baseball", "live", json(9223372036854775807LL), nullptr,
                                "TOP 4611686018427387904"},
                      StageCase{"ice_hockey", "live", 3, nullptr, "P3"},
                      StageCase{"ice_hockey", "live", 4, nullptr, "OT1"},
                      StageCase{"water_polo", "live", 7, nullptr, "PK"},
                      StageCase{"water_polo", "live", 6, nullptr, "OT2"},
                      StageCase{"water_polo", "live", 4, nullptr, "Q4"},
                      StageCase{"lacrosse", "live", 5, nullptr, "OT1"},
                      StageCase{"rugby", "live", 2, nullptr, "PERIOD 2"},
                      StageCase{"Volleyball", "live", 2, nullptr, "PERIOD 2"}));

TEST(LiveGame, DecodesTheSnakeCaseRow) {
    json row = liveGameRow();
    // Period 2 has a null team score and no opponent key; both read as absent, so the pair equals
    // an empty ScorePair.
    row["period_scores"] = {{"1", {{"team", 25}, {"opponent", 20}}}, {"2", {{"team", nullptr}}}};
    row["period_wins"] = {{"team", 1}, {"opponent", 0}};
    row["start_time"] = "2026-12-31T18:00:00+00:00";
    // A column that LiveGame does not know must not make the row fail.
    row["unlisted_column"] = {1, 2, 3};
    const LiveGame game = decodeRow<LiveGame>(row);

    EXPECT_EQ(game.id.upperText(), "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    EXPECT_EQ(game.teamId->lowerText(), "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(game.sport, "basketball");
    EXPECT_EQ(game.isHomeGame, true);
    EXPECT_EQ(game.currentPeriod, 2);
    EXPECT_EQ(game.teamScore, 41);
    EXPECT_EQ(game.startTime, "2026-12-31T18:00:00+00:00");
    EXPECT_EQ(game.youtubeStreamKey->reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(game.broadcastYoutubeUrl, "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(game.team.name, "Tigers");
    EXPECT_EQ(game.team.scoreboardName, "TIGERS");
    EXPECT_FALSE(game.team.logoUrl);
    EXPECT_FALSE(game.opponentLogoUrl);
    EXPECT_FALSE(game.metadata);
    ASSERT_TRUE(game.periodScores);
    EXPECT_EQ(game.periodScores->at("1"), (ScorePair{25, 20}));
    EXPECT_EQ(game.periodScores->at("2"), (ScorePair{}));
    EXPECT_EQ(game.periodWins, (ScorePair{1, 0}));
}

// The nested team object accepts the camel-case spelling too. The row also shows what may be
// missing: it has no team_id, period, home flag or metadata and still decodes.
TEST(LiveGame, ReadsCamelCaseKeysAsWell) {
    const json row = {{"id", "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"},
                      {"sport", "soccer"},
                      {"opponent", "Rams"},
                      {"status", "live"},
                      {"teamScore", 2},
                      {"youtubeBroadcastId", "dQw4w9WgXcQ"},
                      {"team", {{"name", "Hawks"}, {"scoreboardName", "HWK"}}}};
    const LiveGame game = decodeRow<LiveGame>(row);
    EXPECT_EQ(game.teamScore, 2);
    EXPECT_EQ(game.youtubeBroadcastId, "dQw4w9WgXcQ");
    EXPECT_EQ(game.team.scoreboardName, "HWK");
}

TEST(LiveGame, RefusesAMissingRequiredKeyOrAWrongType) {
    // A null here means that the key is erased from the row, not set to null; those four keys are
    // required. Most of the other keys may be absent, but a value that is present must have the
    // right type.
    const std::vector<std::pair<const char*, json>> changes{
        {"sport", nullptr},      {"opponent", nullptr},
        {"status", nullptr},     {"team", nullptr},
        {"id", "not-a-uuid"},    {"team_id", "6f1c2a3b"},
        {"team_score", "41"},    {"current_period", 2.5},
        {"is_home_game", "yes"}, {"period_scores", json::array()},
        {"metadata", "halves"},  {"youtube_stream_key", 7},
    };
    for (const auto& [key, value] : changes) {
        json row = liveGameRow();
        if (value.is_null()) {
            row.erase(key);
        } else {
            row[key] = value;
        }
        EXPECT_THROW(decodeRow<LiveGame>(row), JsonError) << key << " = " << value.dump();
    }
    // The requirement reaches into the nested object: a team without a name refuses the whole
    // game.
    json row = liveGameRow();
    row["team"].erase("name");
    EXPECT_THROW(decodeRow<LiveGame>(row), JsonError);
}

TEST(LiveGame, AMalformedSituationIsReadAsAbsent) {
    // The first situation is complete but has 7 outs, the second lacks runners, the third lacks
    // one base, and the last two are no objects at all.
    for (const json& situation :
         {json{{"outs", 7}, {"runners", {{"first", true}, {"second", true}, {"third", true}}}},
          json{{"outs", 1}}, json{{"outs", 1}, {"runners", {{"first", true}, {"second", true}}}},
          json("two outs"), json(nullptr)}) {
        json row = liveGameRow();
        row["sport"] = "baseball";
        row["metadata"] = {{"period_structure", "innings"}, {"situation", situation}};
        const LiveGame game = decodeRow<LiveGame>(row);
        // This has to be an ASSERT, since the lines below dereference the metadata. It also shows
        // that a bad situation does not take the metadata with it.
        ASSERT_TRUE(game.metadata) << situation.dump();
        EXPECT_EQ(game.metadata->periodStructure, "innings");
        EXPECT_FALSE(game.metadata->situation) << situation.dump();
        EXPECT_FALSE(scoreboardOf(game, "", true, false).diamondSituation);
    }
}

// The search is for the first half of the key, so a shortened key would be noticed as well.
// Finding the team name first proves that the output is not simply empty.
TEST(LiveGame, DescriptionLeavesTheStreamKeyOut) {
    std::ostringstream out;
    out << decodeRow<LiveGame>(liveGameRow());
    EXPECT_NE(out.str().find("Tigers"), std::string::npos);
    EXPECT_EQ(out.str().find("abcd-efgh"), std::string::npos);
}

}  // namespace
}  // namespace quelvo
