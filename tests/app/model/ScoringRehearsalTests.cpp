/*
 * Plays scoring rehearsals through the whole model, with game service calls held until the test
 * answers them and time moved by hand. Opening a rehearsal starts a first score read; a matching
 * answer connects the board and leads on to branding and logos, and later reads follow every three
 * seconds. A failed first read ends the rehearsal, while a failed later one keeps the last score
 * and marks it stale. Tests answer the held calls in the order the model makes them and drain the
 * executor after each answer, since the next call appears only then. A second fixture covers the
 * private build, whose rehearsals start from an organization's event and read approved scores.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "GameServiceDoubles.hpp"
#include "HeldCalls.hpp"
#include "ModelHarness.hpp"
#include "base/QuelvoError.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/ScoringRehearsals.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "platform/InfoDictionary.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quelvo::testing::liveGameRow;

const std::string waterPolo(QuelvoScoringRehearsal::waterPoloGameID);
const std::string rehearsalSchool = QuelvoScoringRehearsal::rehearsalSchoolID.lowerText();
const std::string testSchool = QuelvoScoringRehearsal::testSchoolID.lowerText();
const std::string fixtureEvent = "5ffa7edf-2de2-52aa-920f-664d8cdc774b";
const std::string previewHost = "quelvo-score-pilot1.preview.zorvanta.invalid";

json scopeEntry(const std::string& resource) {
    return {{"organization", "Rehearsal High"},
            {"kind", "schools"},
            {"resourceID", resource},
            {"server", "https://org.example.test"}};
}

// The local pilot build, whose rehearsal is the water polo practice game.
json localPilot() {
    return {{"QuelvoReleaseChannel", "local-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes", json::array({scopeEntry(rehearsalSchool)})},
            {"QuelvoScoringRehearsal", {{"gameID", waterPolo}, {"pageHost", previewHost}}}};
}

// The private pilot build, whose test school may open the fixture events.
json privatePilot() {
    // Has no rehearsal entry of its own, unlike the local pilot: here a rehearsal begins when one
    // of the test school's events is opened.
    return {{"QuelvoReleaseChannel", "private-next-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoPrivateScoringPreviewHost", previewHost},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes", json::array({scopeEntry(testSchool)})}};
}

// Overrides just the fields the rehearsal tests depend on; the rest, such as the period and the
// away team, comes from the shared row. The fixed home logo address lets a test recognize which
// logo is asked for first.
LiveGame gameOf(const std::string& id, const std::string& sport, std::int64_t homeScore = 3) {
    json row = liveGameRow();
    row["id"] = id;
    row["sport"] = sport;
    row["team_score"] = homeScore;
    row["team"]["logo_url"] = "https://logos.example/home.png";
    return quelvo::testing::decodeRow<LiveGame>(row);
}

class ScoringRehearsalTest : public ::testing::Test {
  protected:
    // The configuration is set before any test calls model(), so the model starts out as the local
    // pilot build.
    ScoringRehearsalTest() { harness.info = InfoDictionary(localPilot()); }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    HeldGameService& games() { return harness.games; }
    const ScoreUpdateDiagnostics& counters() { return model().scores().diagnostics(); }
    void run() { harness.main.runUntilIdle(); }
    void advance(Nanoseconds by) {
        // Moving the clock makes timed work due; the run that follows carries it out, so a read
        // due at the new time is already pending when this returns.
        harness.main.advance(by);
        run();
    }

    // Opens the configured rehearsal and answers its first read, the branding and the logos.
    void openWithFirstScore(std::int64_t homeScore = 3) {
        model().loading().openScoringRehearsal();
        run();
        // Each answer releases the next request: the score brings the branding read, and the
        // branding brings the two logo reads. Replying to all of them in one go would find nothing
        // pending.
        games().scores.reply(gameOf(waterPolo, "water_polo", homeScore));
        run();
        games().schoolBrandings.reply(SchoolBroadcastBranding{"REHEARSAL", std::nullopt});
        run();
        games().logos.reply(std::nullopt);
        games().logos.reply(std::nullopt);
        run();
    }

    ModelHarness harness;
};

TEST_F(ScoringRehearsalTest, TheConfiguredRehearsalShowsItsScoreOnTheBoard) {
    model().loading().openScoringRehearsal();
    run();
    EXPECT_TRUE(broadcast().scoringRehearsalSelected().get());
    EXPECT_TRUE(harness.window.showScorekeeper.get());
    EXPECT_TRUE(model().loading().gameLoading().get());
    EXPECT_FALSE(model().rehearsals().privateScoringRehearsal().get()) << "opened with none";
    EXPECT_EQ(model().scores().scoreStatus().get(), "Loading rehearsal score\u2026");
    ASSERT_EQ(games().scores.pending(), 1u);
    EXPECT_EQ(games().scores.argument(), waterPolo);
    // An attempt is counted when the read starts, so it stands at 1 while the answer is still
    // held.
    EXPECT_EQ(counters().attempts, 1);
    EXPECT_EQ(counters().route, ScoreUpdateDiagnostics::Route::publicScore);

    // The practice game's label "water-polo" accepts the service's "water_polo".
    games().scores.reply(gameOf(waterPolo, "water_polo"));
    run();
    EXPECT_FALSE(model().loading().gameLoading().get());
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected \u00B7 local rehearsal");
    ASSERT_TRUE(harness.engine->recordingGame);
    EXPECT_EQ(harness.engine->recordingGame->id.lowerText(), waterPolo);
    // A rehearsal gives the recording a game identity but no code and no watch address, as there
    // is no public broadcast to point to.
    EXPECT_EQ(harness.engine->recordingGame->code, "");
    EXPECT_EQ(harness.engine->recordingGame->watchURL, "");
    ASSERT_EQ(games().schoolBrandings.pending(), 1u);
    EXPECT_EQ(games().schoolBrandings.argument(), rehearsalSchool);
    games().schoolBrandings.reply(SchoolBroadcastBranding{"REHEARSAL", std::nullopt});
    run();
    ASSERT_EQ(games().logos.pending(), 2u);
    EXPECT_EQ(games().logos.argument(), "https://logos.example/home.png");
    // Held calls are answered in the order they were made. The first is the home logo, so these
    // bytes go to the home side and the empty answer leaves the away side without one, as the
    // board checks below confirm.
    games().logos.reply(LogoFile{{1, 2, 3}});
    games().logos.reply(std::nullopt);
    run();

    const Scoreboard& board = *harness.engine->lastBoard;
    EXPECT_TRUE(board.enabled);
    EXPECT_FALSE(board.stale);
    EXPECT_EQ(board.home, "REHEARSAL");
    EXPECT_EQ(board.homeScore, 3);
    // The detail line keeps the service's spelling, "water_polo", although the match accepted the
    // practice game's own "water-polo".
    EXPECT_EQ(board.detail, "Q2 \u00B7 water_polo \u00B7 TEST");
    EXPECT_TRUE(board.homeLogo);
    EXPECT_FALSE(board.awayLogo);
    EXPECT_EQ(counters().successes, 1);
    EXPECT_EQ(counters().consecutiveFailures, 0);
    // The start time is present just while a read is under way, so it must be empty once the
    // answer is in.
    EXPECT_FALSE(model().scores().scoreReadStartedUptime());
}

// A reset forgets the last game's school and logos: the rehearsal's first score, read before its
// own branding arrives, carries none of them onto the program.
TEST_F(ScoringRehearsalTest, AfterAResetTheFirstScoreCarriesNoneOfTheLastGamesBranding) {
    broadcast().setGameCode("52817");
    model().loading().loadGame();
    run();
    games().resolves.reply(sessionOf());
    run();
    games().schoolBrandings.reply(
        SchoolBroadcastBranding{"NORTH", "https://school.example/north.png"});
    run();
    games().schoolColors.reply(SchoolColors{"#112233", "#445566"});
    run();
    games().brandings.reply(matchedBranding());
    run();
    games().logos.reply(LogoFile{{4, 5, 6}});
    games().logos.reply(std::nullopt);
    run();
    // Proves that the earlier game's name and logo had reached the board; without this the checks
    // after the reset could pass with nothing to forget.
    ASSERT_EQ(model().content().scoreboard()->home, "NORTH");
    ASSERT_TRUE(model().content().scoreboard()->homeLogo);
    model().reset().clear();
    model().loading().openScoringRehearsal();
    run();
    games().scores.reply(gameOf(waterPolo, "water_polo"));
    run();

    const Scoreboard& board = *harness.engine->lastBoard;
    // The rehearsal's branding request is still unanswered here, so the board shows the plain team
    // name, neither NORTH from the last game nor REHEARSAL.
    EXPECT_EQ(board.home, "TIGERS");
    EXPECT_FALSE(board.homeLogo);
}

TEST_F(ScoringRehearsalTest, LaterReadsEveryThreeSecondsGoStaleOnAFailureAndRecover) {
    openWithFirstScore();
    // Stops 100 ms short of the interval: 2900 ms finds no read, and the next 100 ms completes the
    // 3000 ms and starts one.
    advance(2900ms);
    EXPECT_EQ(games().scores.pending(), 0u) << "the next read waits its 3 s";
    advance(100ms);
    ASSERT_EQ(games().scores.pending(), 1u);
    games().scores.fail(std::make_exception_ptr(QuelvoError("The game service is unavailable.")));
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Score updates delayed \u2014 showing last score");
    EXPECT_TRUE(harness.engine->lastBoard->stale);
    EXPECT_EQ(harness.engine->lastBoard->homeScore, 3);
    EXPECT_EQ(counters().failures, 1);
    EXPECT_TRUE(counters().delayed);

    // A score of another game is refused like a failed read.
    advance(3s);
    // The ID is right and the sport is wrong, so the whole answer is refused: its score of 9 must
    // not reach the board, which stays at 3.
    games().scores.reply(gameOf(waterPolo, "basketball", 9));
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Score updates delayed \u2014 showing last score");
    EXPECT_EQ(harness.engine->lastBoard->homeScore, 3);
    EXPECT_EQ(counters().lastFailure, ScoreUpdateIssue::wrongGame);
    // The service failure and the refused score count as one run of failures, although their
    // causes differ.
    EXPECT_EQ(counters().consecutiveFailures, 2);

    advance(3s);
    games().scores.reply(gameOf(waterPolo, "water_polo", 4));
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected \u00B7 local rehearsal");
    EXPECT_FALSE(harness.engine->lastBoard->stale);
    EXPECT_EQ(harness.engine->lastBoard->homeScore, 4);
    // Four reads in all: the opening one, the failure, the refused score and the recovery. The
    // first and the last succeeded, which gives the 2 below.
    EXPECT_EQ(counters().attempts, 4);
    EXPECT_EQ(counters().successes, 2);
}

TEST_F(ScoringRehearsalTest, AFailedFirstReadLeavesTheRehearsalWithTheNotice) {
    const std::vector<std::pair<std::string, std::function<void(HeldCalls<LiveGame>&)>>> cases = {
        {"the service fails",
         [](HeldCalls<LiveGame>& scores) {
             scores.fail(std::make_exception_ptr(QuelvoError("The game service is unavailable.")));
         }},
        {"another game",
         [](HeldCalls<LiveGame>& scores) { scores.reply(gameOf(gameID, "water_polo")); }},
        {"another sport",
         [](HeldCalls<LiveGame>& scores) { scores.reply(gameOf(waterPolo, "volleyball")); }},
    };
    for (const auto& [name, answer] : cases) {
        // A fresh harness for each case, so that counters, notices and pending reads start empty
        // and the single failure expected below belongs to this case.
        ModelHarness each;
        each.info = InfoDictionary(localPilot());
        each.model().loading().openScoringRehearsal();
        each.main.runUntilIdle();
        answer(each.games.scores);
        each.main.runUntilIdle();
        const BroadcastState& state = each.model().broadcast();
        EXPECT_FALSE(state.scoringRehearsalSelected().get()) << name;
        EXPECT_FALSE(each.window.showScorekeeper.get()) << name;
        EXPECT_FALSE(each.model().loading().gameLoading().get()) << name;
        EXPECT_EQ(each.model().scores().scoreStatus().get(), "Not connected") << name;
        EXPECT_EQ(each.model().notices().of(NoticeSource::rehearsal),
                  "Could not load the local scoring rehearsal. Check your connection and reopen "
                  "the test.")
            << name;
        EXPECT_EQ(each.model().scores().diagnostics().failures, 1) << name;
        // Ten seconds covers three read intervals, enough to show that the loop has ended and is
        // not merely waiting for its next turn.
        each.main.advance(10s);
        each.main.runUntilIdle();
        EXPECT_EQ(each.games.scores.pending(), 0u) << name << ": no further reads";
    }
}

TEST_F(ScoringRehearsalTest, OpeningDoesNothingWhileItMayNot) {
    const std::vector<std::pair<std::string, std::function<void(ModelHarness&)>>> cases = {
        {"a running program", [](ModelHarness& h) { h.report(h.healthyStatus()); }},
        {"a recording",
         [](ModelHarness& h) {
             EngineStatus status;
             status.recording = true;
             h.report(status);
         }},
        {"a publisher that is not idle",
         [](ModelHarness& h) {
             PublisherStatus status;
             status.state = "connecting";
             h.reportPublisher(status);
         }},
        {"a loaded broadcast",
         [](ModelHarness& h) { h.model().loading().createAdHoc(youtubeAdHoc()); }},
    };
    for (const auto& [name, arrange] : cases) {
        ModelHarness each;
        each.info = InfoDictionary(localPilot());
        // The obstacle is put in place before the rehearsal is opened, so it is the opening itself
        // that must decline.
        arrange(each);
        each.model().loading().openScoringRehearsal();
        each.main.runUntilIdle();
        EXPECT_FALSE(each.model().broadcast().scoringRehearsalSelected().get()) << name;
        EXPECT_EQ(each.games.scores.pending(), 0u) << name;
        // Declining is silent: no read is made and no notice is raised, unlike a first read that
        // fails.
        EXPECT_FALSE(each.model().notices().of(NoticeSource::rehearsal)) << name;
    }

    json scoringOff = localPilot();
    // The rehearsal entry is still present, so this shows that the scoring switch alone is enough
    // to keep it from opening.
    scoringOff["QuelvoEmbeddedScoringEnabled"] = false;
    ModelHarness off;
    off.info = InfoDictionary(scoringOff);
    off.model().loading().openScoringRehearsal();
    EXPECT_FALSE(off.model().broadcast().scoringRehearsalSelected().get());

    // Keeps the harness's default configuration, which has no rehearsal to open.
    ModelHarness unconfigured;
    unconfigured.model().loading().openScoringRehearsal();
    EXPECT_FALSE(unconfigured.model().broadcast().scoringRehearsalSelected().get());
}

TEST_F(ScoringRehearsalTest, ClearingTheBroadcastDropsTheReadInFlight) {
    openWithFirstScore();
    advance(3s);
    ASSERT_EQ(games().scores.pending(), 1u);
    // Cleared while a read is still held, so the answer below arrives for a rehearsal that no
    // longer exists.
    model().reset().clear();
    EXPECT_FALSE(broadcast().scoringRehearsalSelected().get());
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    games().scores.reply(gameOf(waterPolo, "water_polo", 7));
    run();
    EXPECT_FALSE(model().scores().latestGame().get());
    EXPECT_EQ(model().scores().scoreStatus().get(), "No game loaded");
    // The late score of 7 is recognizable because the rehearsal opened with 3; seeing it would
    // mean the old read still reached the program.
    EXPECT_NE(harness.engine->lastBoard->homeScore, 7);
    advance(10s);
    EXPECT_EQ(games().scores.pending(), 0u) << "nothing reads on";
}

TEST_F(ScoringRehearsalTest, TheFirstScoreShowsAHiddenBoardAndLaterOnesKeepTheOperatorsChoice) {
    openWithFirstScore();
    EXPECT_TRUE(harness.engine->lastBoard->enabled);
    // Changes a copy of the current board and sets it back, so that visibility is the one thing
    // the operator alters.
    Scoreboard hidden = model().content().scoreboard().get();
    hidden.enabled = false;
    model().content().setScoreboard(hidden);
    advance(3s);
    games().scores.reply(gameOf(waterPolo, "water_polo", 5));
    run();
    // Hiding the board does not stop the updates: the score moves to 5 while the board stays
    // hidden, and would be current if it were shown again.
    EXPECT_EQ(harness.engine->lastBoard->homeScore, 5);
    EXPECT_FALSE(harness.engine->lastBoard->enabled);
}

TEST_F(ScoringRehearsalTest, AScoreOutsideTheRehearsalIsRefused) {
    EXPECT_THROW(
        {
            try {
                // The game matches the configured rehearsal in ID and sport, but none has been
                // opened, and that alone must be enough to refuse it.
                model().scoringRehearsal().acceptScore(gameOf(waterPolo, "water_polo"));
            } catch (const QuelvoError& error) {
                EXPECT_EQ(error.message(), "The score does not belong to the approved rehearsal.");
                // Thrown on so that the outer check still sees it; the inner handler is there to
                // compare the message.
                throw;
            }
        },
        QuelvoError);
    EXPECT_FALSE(model().scores().latestGame().get());
    // Leaving outside a rehearsal changes nothing.
    harness.window.showScorekeeper.assign(true);
    // The window is set to show the scorekeeper first, because a leave that acted regardless would
    // hide it, as leaving an open rehearsal does.
    model().scoringRehearsal().clear();
    EXPECT_TRUE(harness.window.showScorekeeper.get());
}

class PrivateFixtureTest : public ScoringRehearsalTest {
  protected:
    // Runs after the base constructor and replaces the local pilot configuration, still before the
    // model is first used.
    PrivateFixtureTest() { harness.info = InfoDictionary(privatePilot()); }

    // Reads the scope from the configuration as the model's input would carry it. With no scope
    // configured, at(0) throws instead of handing back a made-up one.
    QuelvoOrganizationScope scope() { return QuelvoOrganizationScope::read(harness.info).at(0); }
    QuelvoOrganizationGame event() {
        QuelvoOrganizationGame game;
        // The ID and the sport go together: the last test keeps this ID, changes the sport and
        // expects nothing to open.
        game.liveGameId = Uuid::parse(fixtureEvent);
        game.sport = "volleyball";
        return game;
    }
};

TEST_F(PrivateFixtureTest, AFixtureEventReadsTheApprovedSnapshotWithoutBranding) {
    model().loading().openOrganizationGame(scope(), event());
    run();
    ASSERT_TRUE(model().rehearsals().privateScoringRehearsal().get());
    EXPECT_EQ(games().assignments.pending(), 0u) << "a rehearsal, not an assignment";
    ASSERT_EQ(games().approvedScores.pending(), 1u);
    // The held call's argument joins the organization's name and the event ID, so this checks that
    // the read was made for the right school as well as the right event.
    EXPECT_EQ(games().approvedScores.argument(), "Rehearsal High " + fixtureEvent);
    EXPECT_EQ(counters().route, ScoreUpdateDiagnostics::Route::approvedSchool);
    games().approvedScores.reply(gameOf(fixtureEvent, "volleyball"));
    run();
    EXPECT_EQ(games().schoolBrandings.pending(), 0u) << "the test school has no branding";
    // The logos are requested straight after the score, with no branding answer in between as the
    // local rehearsal has.
    ASSERT_EQ(games().logos.pending(), 2u);
    games().logos.reply(std::nullopt);
    games().logos.reply(std::nullopt);
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected \u00B7 local rehearsal");

    // An approval revoked during a later read shows the delay and keeps reading.
    advance(3s);
    // A refused approval is fatal on the first read but not here: a score is already showing, so
    // the rehearsal stays selected and tries again after 3 s.
    games().approvedScores.fail(RelayPairingFailure(RelayPairingError::unauthorized));
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Score updates delayed \u2014 showing last score");
    EXPECT_TRUE(broadcast().scoringRehearsalSelected().get());
    advance(3s);
    EXPECT_EQ(games().approvedScores.pending(), 1u);
}

TEST_F(PrivateFixtureTest, WithoutOrganizationAccessTheFirstReadEndsTheRehearsal) {
    harness.loaders = games().loaders();
    // Starts from the working loaders and takes away just the approved score reader, before the
    // model is first used, so every other call could still be answered.
    harness.loaders->approvedScore = nullptr;
    model().loading().openOrganizationGame(scope(), event());
    run();
    // No answer is given in this test: without a reader the first attempt fails by itself within
    // the run above, and is recorded as an access failure.
    EXPECT_FALSE(broadcast().scoringRehearsalSelected().get());
    EXPECT_EQ(notices().of(NoticeSource::rehearsal),
              "Could not load the local scoring rehearsal. Check your connection and reopen the "
              "test.");
    EXPECT_EQ(counters().lastFailure, ScoreUpdateIssue::access);
}

TEST_F(PrivateFixtureTest, AnEventOutsideTheFixturesOpensNothing) {
    QuelvoOrganizationGame other = event();
    // Same event ID, different sport. The event must not fall back to an ordinary assignment
    // either, which is why both kinds of read are checked below.
    other.sport = "basketball";
    model().loading().openOrganizationGame(scope(), other);
    run();
    EXPECT_FALSE(broadcast().scoringRehearsalSelected().get());
    EXPECT_EQ(games().approvedScores.pending(), 0u);
    EXPECT_EQ(games().assignments.pending(), 0u);
}

}  // namespace
}  // namespace quelvo::model_test
