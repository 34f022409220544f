/*
 * Checks the loop that keeps reading the live score of the loaded game. Loading a code starts it,
 * a read begins three seconds after the last one ended, and its outcome goes to the scoreboard,
 * the status text and the diagnostic counts. The score service is a queue of held calls, so a test
 * moves the clock, answers the waiting read and lets the main executor run before it looks.
 * Without that last step the result has not yet reached the model.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "GameServiceDoubles.hpp"
#include "HeldCalls.hpp"
#include "ModelHarness.hpp"
#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/LiveScoreLoop.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quelvo::testing::decodeRow;
using quelvo::testing::liveGameRow;

// The common end of every delay message; the reason stands before it.
const std::string retrying = ". Retrying automatically; Refresh scores to retry now.";

// Goes through a JSON row and the real decoder, so the game is built as one from the service would
// be. The ID can be replaced to imitate an answer for another game.
LiveGame scored(std::int64_t home, std::int64_t away, const char* id = gameID) {
    json row = liveGameRow();
    row["id"] = id;
    row["team_score"] = home;
    row["opponent_score"] = away;
    return decodeRow<LiveGame>(row);
}

class LiveScoreLoopTest : public ::testing::Test {
  protected:
    // Each test starts with a game loaded and no read sent: the first is due after three seconds
    // on the harness's clock.
    void SetUp() override { harness.loadCode("52817"); }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    LiveScoreLoop& scores() { return model().scores(); }
    HeldCalls<LiveGame>& reads() { return harness.games.scores; }
    const Scoreboard& board() { return model().content().scoreboard().get(); }
    void advance(Nanoseconds by) { harness.main.advance(by); }

    ModelHarness harness;
};

TEST_F(LiveScoreLoopTest, ReadsStartThreeSecondsAfterTheEndOfTheLast) {
    // One nanosecond short of the three seconds nothing may have been sent; the next step reaches
    // the limit exactly.
    advance(3s - 1ns);
    EXPECT_EQ(reads().pending(), 0u);
    advance(1ns);
    ASSERT_EQ(reads().pending(), 1u);
    EXPECT_EQ(reads().argument(), gameID);
    EXPECT_TRUE(scores().refreshingScore().get());
    EXPECT_FALSE(scores().canRefreshScore());

    // A refresh asked for during the read sends nothing more.
    scores().requestScoreRefresh();
    harness.main.runUntilIdle();
    // This time passes while the read is held, and it is what the diagnostics later give as the
    // length of the request.
    advance(2500ms);
    EXPECT_EQ(reads().arguments.size(), 1u);
    reads().reply(scored(45, 40));
    harness.main.runUntilIdle();
    EXPECT_FALSE(scores().refreshingScore().get());
    EXPECT_EQ(scores().diagnostics().lastRequestMS, 2500);

    // 2.5 s of reading and 3 s of rest: starts 5.5 s apart.
    advance(3s - 1ns);
    EXPECT_EQ(reads().pending(), 0u);
    advance(1ns);
    EXPECT_EQ(reads().pending(), 1u);
}

TEST_F(LiveScoreLoopTest, ASuccessfulReadPutsTheScoreOnTheBoard) {
    advance(3s);
    // Differs from the 41 to 38 of the loaded game, so the board can only have these numbers from
    // the read.
    reads().reply(scored(45, 40));
    harness.main.runUntilIdle();
    EXPECT_EQ(board().homeScore, 45);
    EXPECT_EQ(board().awayScore, 40);
    EXPECT_EQ(board().home, "NORTH");
    EXPECT_EQ(board().away, "CENTRAL");
    EXPECT_FALSE(board().stale);
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected");
    EXPECT_EQ(model().scores().latestGame().get()->teamScore, 45);
    const ScoreUpdateDiagnostics& counted = scores().diagnostics();
    EXPECT_EQ(counted.route, ScoreUpdateDiagnostics::Route::publicScore);
    EXPECT_EQ(counted.attempts, 1);
    EXPECT_EQ(counted.successes, 1);
    EXPECT_EQ(counted.failures, 0);
    EXPECT_FALSE(counted.delayed);
    // The diagnostics and the loop have to agree on one time for the success, not take the clock
    // twice.
    EXPECT_EQ(counted.lastSuccessAt, scores().lastScoreAt());
    // Diagnostics are off in this build: the received values are not kept.
    EXPECT_FALSE(scores().receivedScoreboardValues().has_value());
}

TEST_F(LiveScoreLoopTest, AFailedReadKeepsTheLastScoreStaleAndSaysWhy) {
    advance(3s);
    // One good read first, so that there is a score of 45 for the failures to keep.
    reads().reply(scored(45, 40));
    harness.main.runUntilIdle();

    struct Case {
        const char* name;
        std::function<void(HeldCalls<LiveGame>&)> answer;
        ScoreUpdateIssue issue;
        const char* text;
    };
    // The first three reads fail with different kinds of error, each mapped to its own issue and
    // text. The last one succeeds, but its game has another ID, so its 99 to 0 must not reach the
    // board.
    const Case cases[] = {
        {"network", [](auto& r) { r.fail(HttpsFailure(HttpsError::connectionFailed)); },
         ScoreUpdateIssue::network, "score connection interrupted"},
        {"undecodable", [](auto& r) { r.fail(JsonError("$[0].id", "not a UUID")); },
         ScoreUpdateIssue::invalidResponse, "score response could not be read"},
        {"service", [](auto& r) { r.fail(QuelvoError("Game service unavailable.")); },
         ScoreUpdateIssue::service, "score service unavailable"},
        {"another game",
         [](auto& r) { r.reply(scored(99, 0, "11111111-2222-4333-8444-555555555555")); },
         ScoreUpdateIssue::wrongGame, "response belongs to a different game"},
    };
    std::int64_t failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed read is followed by the same three seconds of rest as a good one, so every case
        // finds exactly one new read waiting.
        advance(3s);
        ASSERT_EQ(reads().pending(), 1u);
        c.answer(reads());
        harness.main.runUntilIdle();
        ++failures;
        EXPECT_EQ(model().scores().scoreStatus().get(),
                  "Score updates delayed \u2014 " + std::string(c.text) + retrying);
        EXPECT_EQ(board().homeScore, 45);
        EXPECT_TRUE(board().stale);
        EXPECT_EQ(scores().diagnostics().lastFailure, c.issue);
        EXPECT_EQ(scores().diagnostics().consecutiveFailures, failures);
        EXPECT_TRUE(scores().diagnostics().delayed);
    }

    advance(3s);
    reads().reply(scored(46, 40));
    harness.main.runUntilIdle();
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected");
    EXPECT_FALSE(board().stale);
    // One success sets the run of consecutive failures back to 0, while the total stays at 4. The
    // attempts are those 4 and the good reads before and after, 6 in all.
    EXPECT_EQ(scores().diagnostics().consecutiveFailures, 0);
    EXPECT_EQ(scores().diagnostics().failures, failures);
    EXPECT_EQ(scores().diagnostics().attempts, failures + 2);
}

TEST_F(LiveScoreLoopTest, AFirstFailureShowsTheAssignmentsOwnGameStale) {
    advance(3s);
    reads().fail(HttpsFailure(HttpsError::timedOut));
    harness.main.runUntilIdle();
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Score updates delayed \u2014 score connection interrupted" + retrying);
    // No read has succeeded yet, so the board falls back on the score that came with the loaded
    // game, marked as stale.
    EXPECT_EQ(board().homeScore, 41);
    EXPECT_EQ(board().awayScore, 38);
    EXPECT_TRUE(board().stale);
}

TEST_F(LiveScoreLoopTest, ClearingDuringAReadDropsItsResultAndEndsTheLoop) {
    advance(3s);
    ASSERT_EQ(reads().pending(), 1u);
    // The read is still held when the broadcast is cleared. Its answer arrives afterwards, for a
    // game that is no longer loaded, and must not bring back a score or a status.
    model().reset().clear();
    reads().reply(scored(99, 99));
    harness.main.runUntilIdle();
    EXPECT_EQ(model().scores().scoreStatus().get(), "No game loaded");
    EXPECT_FALSE(model().scores().latestGame().get());
    EXPECT_FALSE(scores().refreshingScore().get());
    // The counts are back at their initial values, so the late answer was not counted as a success
    // either.
    EXPECT_EQ(scores().diagnostics(), ScoreUpdateDiagnostics());
    // Time for several more reads if the loop were still running, yet the one from before the
    // clearing remains the only call.
    advance(30s);
    EXPECT_EQ(reads().arguments.size(), 1u);
}

TEST_F(LiveScoreLoopTest, ShowingTheBoardAgainReadsAtOnce) {
    Scoreboard hidden = board();
    hidden.enabled = false;
    model().content().setScoreboard(hidden);
    // Hiding the board sends no read; only showing it again does.
    EXPECT_EQ(reads().pending(), 0u);
    hidden.enabled = true;
    model().content().setScoreboard(hidden);
    // The clock is not moved here, so the read that follows comes from showing the board and not
    // from the loop's three seconds.
    harness.main.runUntilIdle();
    EXPECT_EQ(reads().pending(), 1u);
    // The loop's own read waits for the manual one.
    advance(3s);
    EXPECT_EQ(reads().arguments.size(), 1u);
}

// The counterpart to the check with diagnostics off. Channel and switch are set before the code is
// loaded, because the model is in use from then on.
TEST(LiveScoreDiagnosticsTest, KeepsTheReceivedValuesWhenOn) {
    ModelHarness harness;
    harness.info = InfoDictionary(json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                       {"QuelvoScoreboardDiagnosticsEnabled", true}});
    harness.loadCode("52817");
    harness.main.advance(3s);
    harness.games.scores.reply(scored(45, 40));
    harness.main.runUntilIdle();
    const auto& values = harness.model().scores().receivedScoreboardValues();
    // Stops the test when no values were kept, since the lines below dereference them.
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->home, 45);
    EXPECT_EQ(values->away, 40);
}

}  // namespace
}  // namespace quelvo::model_test
