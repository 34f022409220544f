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

void PrintTo(const StageCase& c, std::ostream* out) {
    *out << c.sport << " " << c.status << " " << c.period.dump() << " -> " << c.label;
}

class StageLabel : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageLabel, FollowsTheSportsRules) {
    const StageCase& c = GetParam();
    json row = liveGameRow();
    row["sport"] = c.sport;
    row["status"] = c.status;
    row["current_period"] = c.period;
    if (c.structure) row["metadata"] = {{"period_structure", c.structure}};
    EXPECT_EQ(decodeRow<LiveGame>(row).stageLabel(), c.label);
}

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
    row["period_scores"] = {{"1", {{"team", 25}, {"opponent", 20}}}, {"2", {{"team", nullptr}}}};
    row["period_wins"] = {{"team", 1}, {"opponent", 0}};
    row["start_time"] = "2026-12-31T18:00:00+00:00";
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
    json row = liveGameRow();
    row["team"].erase("name");
    EXPECT_THROW(decodeRow<LiveGame>(row), JsonError);
}

json volleyballRow(json currentPeriod, json periodScores) {
    json row = liveGameRow();
    row["sport"] = "volleyball";
    row["current_period"] = currentPeriod;
    row["period_scores"] = periodScores;
    return row;
}

json set(int team, int opponent) {
    return {{"team", team}, {"opponent", opponent}};
}

TEST(LiveGameScoreboard, VolleyballShowsTheCurrentSetAndCountsFinishedSets) {
    const json scores = {{"1", set(25, 20)}, {"2", set(18, 25)}, {"3", set(10, 8)}};
    const Scoreboard board = scoreboardOf(decodeRow<LiveGame>(volleyballRow(3, scores)),
                                          "Girls Varsity Volleyball", true, false);
    EXPECT_TRUE(board.volleyball);
    EXPECT_EQ(board.homeScore, 10);
    EXPECT_EQ(board.awayScore, 8);
    EXPECT_EQ(board.homeSets, 1);
    EXPECT_EQ(board.awaySets, 1);
    EXPECT_EQ(board.stage, "SET 3");
    EXPECT_EQ(board.sport, "volleyball");
    EXPECT_EQ(board.detail, "SET 3 · Girls Varsity Volleyball");

    json delivered = volleyballRow(3, scores);
    delivered["period_wins"] = {{"team", 2}, {"opponent", 0}};
    const Scoreboard tallied = scoreboardOf(decodeRow<LiveGame>(delivered), "", true, false);
    EXPECT_EQ(tallied.homeSets, 2);
    EXPECT_EQ(tallied.awaySets, 0);

    // A tally with one side missing counts the other side's sets.
    delivered["period_wins"] = {{"team", -4}};
    const Scoreboard halfTallied = scoreboardOf(decodeRow<LiveGame>(delivered), "", true, false);
    EXPECT_EQ(halfTallied.homeSets, 0);
    EXPECT_EQ(halfTallied.awaySets, 1);
}

TEST(LiveGameScoreboard, AFinishedVolleyballGameShowsItsLastSet) {
    const json scores = {{"1", set(25, 20)}, {"2", set(18, 25)},    {"3", set(25, 23)},
                         {"4", set(25, 19)}, {"6", set(99, 0)},     {"0", set(1, 0)},
                         {"x", set(1, 0)},   {"\u0663", set(7, 0)}, {"+4", set(3, 1)}};
    for (const json& row : {volleyballRow(99, scores), [&] {
                                json completed = volleyballRow(4, scores);
                                completed["status"] = "completed";
                                return completed;
                            }()}) {
        const Scoreboard board = scoreboardOf(decodeRow<LiveGame>(row), "", true, false);
        EXPECT_EQ(board.homeScore, 25);
        EXPECT_EQ(board.awayScore, 19);
        EXPECT_EQ(board.homeSets, 3);
        EXPECT_EQ(board.awaySets, 1);
        EXPECT_EQ(board.stage, "FINAL");
    }
}

TEST(LiveGameScoreboard, VolleyballWithoutScoresOrPeriod) {
    const Scoreboard none =
        scoreboardOf(decodeRow<LiveGame>(volleyballRow(nullptr, nullptr)), "", true, false);
    EXPECT_EQ(none.homeScore, 0);
    EXPECT_EQ(none.homeSets, 0);
    // No current period: the first set's points, and no set is finished yet.
    const Scoreboard first = scoreboardOf(
        decodeRow<LiveGame>(volleyballRow(nullptr, {{"1", set(12, 14)}})), "", true, false);
    EXPECT_EQ(first.homeScore, 12);
    EXPECT_EQ(first.awayScore, 14);
    EXPECT_EQ(first.awaySets, 0);
    const Scoreboard over =
        scoreboardOf(decodeRow<LiveGame>(volleyballRow(99, json::object())), "", true, false);
    EXPECT_EQ(over.homeScore, 0);
}

TEST(LiveGameScoreboard, OtherSportsShowClampedScoresAndNames) {
    json row = liveGameRow();
    row["team_score"] = -3;
    row.erase("opponent_score");
    row["team"]["scoreboard_name"] = " \n ";
    const Scoreboard board =
        scoreboardOf(decodeRow<LiveGame>(row), "Boys Varsity Basketball", false, true);
    EXPECT_EQ(board.homeScore, 0);
    EXPECT_EQ(board.awayScore, 0);
    EXPECT_EQ(board.home, "Tigers");
    EXPECT_EQ(board.away, "Bulldogs");
    EXPECT_FALSE(board.volleyball);
    EXPECT_EQ(board.homeSets, 0);
    EXPECT_FALSE(board.enabled);
    EXPECT_TRUE(board.stale);
    EXPECT_EQ(board.detail, "Q2 · Boys Varsity Basketball");
    // The rest is the default board.
    EXPECT_FALSE(board.homeLogo);
    EXPECT_FALSE(board.awayBranding);
    EXPECT_FALSE(board.style);
    EXPECT_FALSE(board.backgroundHex);
    EXPECT_FALSE(board.controllerClock);
    EXPECT_FALSE(board.homePrimaryHex);
    EXPECT_FALSE(board.diamondSituation);

    row["team"]["scoreboard_name"] = "  TIGERS \n";
    row["team_score"] = 57;
    const Scoreboard named = scoreboardOf(decodeRow<LiveGame>(row), "", true, false);
    EXPECT_EQ(named.home, "TIGERS");
    EXPECT_EQ(named.homeScore, 57);
    EXPECT_EQ(named.detail, "Q2");
}

TEST(LiveGameScoreboard, CarriesTheDiamondOnlyForALiveBaseballOrSoftballGame) {
    const json situation = {{"outs", 2},
                            {"runners", {{"first", true}, {"second", false}, {"third", true}}}};
    struct Case {
        const char* sport;
        const char* status;
        bool carried;
    };
    for (const Case& c : std::vector<Case>{{"softball", "live", true},
                                           {"baseball", "live", true},
                                           {"softball", "scheduled", false},
                                           {"baseball", "completed", false},
                                           {"Baseball", "live", false},
                                           {"basketball", "live", false}}) {
        json row = liveGameRow();
        row["sport"] = c.sport;
        row["status"] = c.status;
        row["metadata"] = {{"situation", situation}};
        const Scoreboard board = scoreboardOf(decodeRow<LiveGame>(row), "", true, false);
        EXPECT_EQ(board.diamondSituation.has_value(), c.carried) << c.sport << " " << c.status;
        if (c.carried) {
            EXPECT_EQ(board.diamondSituation->outs, 2);
            EXPECT_TRUE(board.diamondSituation->runners.third);
        }
    }
}

TEST(LiveGame, AMalformedSituationIsReadAsAbsent) {
    for (const json& situation :
         {json{{"outs", 7}, {"runners", {{"first", true}, {"second", true}, {"third", true}}}},
          json{{"outs", 1}}, json{{"outs", 1}, {"runners", {{"first", true}, {"second", true}}}},
          json("two outs"), json(nullptr)}) {
        json row = liveGameRow();
        row["sport"] = "baseball";
        row["metadata"] = {{"period_structure", "innings"}, {"situation", situation}};
        const LiveGame game = decodeRow<LiveGame>(row);
        ASSERT_TRUE(game.metadata) << situation.dump();
        EXPECT_EQ(game.metadata->periodStructure, "innings");
        EXPECT_FALSE(game.metadata->situation) << situation.dump();
        EXPECT_FALSE(scoreboardOf(game, "", true, false).diamondSituation);
    }
}

TEST(LiveGame, DescriptionLeavesTheStreamKeyOut) {
    std::ostringstream out;
    out << decodeRow<LiveGame>(liveGameRow());
    EXPECT_NE(out.str().find("Tigers"), std::string::npos);
    EXPECT_EQ(out.str().find("abcd-efgh"), std::string::npos);
}

}  // namespace
}  // namespace quelvo
