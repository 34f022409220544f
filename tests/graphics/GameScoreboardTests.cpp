/*
 * Checks how scoreboardOf turns a live-game row into a Scoreboard: set counting for volleyball,
 * clamped scores and trimmed names for other sports, and the diamond for baseball and softball.
 * The tests take the shared sample row as JSON, change a few fields, decode it with decodeRow and
 * compare the resulting board, so decoding and conversion are exercised together. The row's "team"
 * side comes out as home and its "opponent" side as away.
 */
#include "graphics/GameScoreboard.hpp"

#include <gtest/gtest.h>

#include "games/GameRows.hpp"
#include "graphics/ScoreboardPrinter.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::decodeRow;
using testing::liveGameRow;

// Both values are raw JSON, so a test can pass null or an empty object as easily as a real period
// and score table.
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
    // Set 3 is current, so its 10-8 is the score on show. Only sets 1 and 2 are finished, one won
    // by each side, which gives 1-1 although home also leads set 3.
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
    // A delivered tally wins over counting: the same set scores give 1-1 above but must now show
    // 2-0.
    delivered["period_wins"] = {{"team", 2}, {"opponent", 0}};
    const Scoreboard tallied = scoreboardOf(decodeRow<LiveGame>(delivered), "", true, false);
    EXPECT_EQ(tallied.homeSets, 2);
    EXPECT_EQ(tallied.awaySets, 0);

    // A tally with one side missing counts the other side's sets.
    delivered["period_wins"] = {{"team", -4}};
    // The two sides are settled separately: home's -4 is clamped to 0, and away, absent from the
    // tally, falls back to its one counted win in set 2.
    const Scoreboard halfTallied = scoreboardOf(decodeRow<LiveGame>(delivered), "", true, false);
    EXPECT_EQ(halfTallied.homeSets, 0);
    EXPECT_EQ(halfTallied.awaySets, 1);
}

TEST(LiveGameScoreboard, AFinishedVolleyballGameShowsItsLastSet) {
    // Only keys "1" to "4" may count here, giving three sets to one and a last set of 25-19.
    // Taking "6" would show 99-0 and a fourth home set, and reading "+4" as 4 could replace the
    // last set with 3-1. The non-ASCII digit three must not pass as a second "3" either.
    const json scores = {{"1", set(25, 20)}, {"2", set(18, 25)},    {"3", set(25, 23)},
                         {"4", set(25, 19)}, {"6", set(99, 0)},     {"0", set(1, 0)},
                         {"x", set(1, 0)},   {"\u0663", set(7, 0)}, {"+4", set(3, 1)}};
    // Two rows that are both over: one by its period number 99, the other by its status while the
    // period still reads 4. In the second, set 4 has to count as finished too, or home would have
    // only two sets.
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
    // Away leads 14-12, so a set credited merely for being ahead would show up here.
    EXPECT_EQ(first.awaySets, 0);
    // The game is over but there is no last set to fall back on, so the score stays 0.
    const Scoreboard over =
        scoreboardOf(decodeRow<LiveGame>(volleyballRow(99, json::object())), "", true, false);
    EXPECT_EQ(over.homeScore, 0);
}

TEST(LiveGameScoreboard, OtherSportsShowClampedScoresAndNames) {
    json row = liveGameRow();
    // Three fallbacks at once: a negative score becomes 0, an absent one becomes 0, and a
    // scoreboard name of nothing but whitespace gives way to the team's other name.
    row["team_score"] = -3;
    row.erase("opponent_score");
    row["team"]["scoreboard_name"] = " \n ";
    // The game's fields; the rest is the default board.
    Scoreboard expected;
    expected.enabled = false;
    expected.home = "Tigers";
    expected.away = "Bulldogs";
    expected.homeScore = 0;
    expected.awayScore = 0;
    expected.sport = "basketball";
    expected.stage = "Q2";
    expected.detail = "Q2 · Boys Varsity Basketball";
    expected.stale = true;
    // The flags false and true arrive as enabled and stale. Comparing whole boards also catches a
    // field that was set by accident.
    EXPECT_EQ(scoreboardOf(decodeRow<LiveGame>(row), "Boys Varsity Basketball", false, true),
              expected);

    // Whitespace around a usable name is trimmed, and with an empty title the detail is the stage
    // alone, without the separator.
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
    // Both sport and status must match, and the sport is matched by case: "Baseball" carries no
    // diamond even when live.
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

}  // namespace
}  // namespace quelvo
