/*
 * Checks how score and clock diagnostics are derived, compared with their limits and written as
 * JSON. ScoreQueueHealth takes messages only for its current game and document ID;
 * HealthOperationsSnapshot reads it through a pointer and combines its counts with score, clock
 * and engine fields. ScoreboardDiagnosticSnapshot works from a Source of its own, with one time
 * from the uptime clock and one from the wall clock. Both times are passed in as arguments, so the
 * tests can stand exactly on a limit and a millisecond past it. The JSON checks look at the
 * written text as well as at the value read back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "diagnostics/HealthOperationsSnapshot.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "diagnostics/ScoreUpdateDiagnostics.hpp"
#include "diagnostics/ScoreboardDiagnosticSnapshot.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using Operations = QuelvoHealthOperations;
using Route = ScoreUpdateDiagnostics::Route;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// Differs from game in the first digit alone, so a comparison that skipped the start of the ID
// would take the two for the same game.
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// The JSON checks below expect this instant as "2026-03-01T12:00:00Z"; changing it means changing
// those texts too.
const WallTime noon{std::chrono::seconds(1772366400)};

// A template, so that each error is stored under its exact type. Passing it through a common base
// class would cut off the derived part that classify has to tell apart.
template <class E>
std::exception_ptr errorOf(E error) {
    return std::make_exception_ptr(std::move(error));
}

TEST(ScoreUpdateIssue, SortsEveryErrorOfAReadIntoOneCategory) {
    struct Case {
        std::exception_ptr error;
        ScoreUpdateIssue issue;
    };
    // A ScoreUpdateFailure keeps the issue it carries. Transport errors count as network,
    // malformed JSON as an invalid response, and a pairing failure is split by its own code. All
    // the rest falls to service, even a thrown int, which is no std::exception and would slip past
    // a handler for that type.
    const std::vector<Case> cases{
        {errorOf(ScoreUpdateFailure(ScoreUpdateIssue::wrongGame)), ScoreUpdateIssue::wrongGame},
        {errorOf(ScoreUpdateFailure(ScoreUpdateIssue::assignmentChanged)),
         ScoreUpdateIssue::assignmentChanged},
        {errorOf(HttpsFailure(HttpsError::invalidURL)), ScoreUpdateIssue::network},
        {errorOf(BoundedTransferFailure(BoundedTransferError::timedOut)),
         ScoreUpdateIssue::network},
        {errorOf(JsonError("$.home", "is not an integer")), ScoreUpdateIssue::invalidResponse},
        {errorOf(RelayPairingFailure(RelayPairingError::invalidResponse)),
         ScoreUpdateIssue::invalidResponse},
        {errorOf(RelayPairingFailure(RelayPairingError::unauthorized)), ScoreUpdateIssue::access},
        {errorOf(RelayPairingFailure(RelayPairingError::unavailable)), ScoreUpdateIssue::service},
        {errorOf(QuelvoError("The score service is down.")), ScoreUpdateIssue::service},
        {errorOf(std::runtime_error("anything")), ScoreUpdateIssue::service},
        {errorOf(42), ScoreUpdateIssue::service},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(classify(cases[i].error), cases[i].issue) << "case " << i;
    }
}

TEST(ScoreUpdateDiagnostics, WritesOnlyWhatItHasAndReadsItBack) {
    const json fresh = json::parse(writeJson(toJson(ScoreUpdateDiagnostics())));
    // Values that were never set, such as lastFailure, lastSuccessAt and lastRequestMS, are left
    // out and not written as null. Comparing the whole object also catches an extra key.
    EXPECT_EQ(fresh, json::parse(R"({"route":"none","attempts":0,"successes":0,"failures":0,
        "consecutiveFailures":0,"delayed":false})"));
    EXPECT_EQ(decodeJson<ScoreUpdateDiagnostics>(fresh.dump(), 4096), ScoreUpdateDiagnostics());

    ScoreUpdateDiagnostics counted;
    counted.route = Route::approvedSchool;
    counted.attempts = 4;
    counted.failures = 3;
    counted.successes = 1;
    counted.lastFailure = ScoreUpdateIssue::wrongGame;
    counted.lastSuccessAt = noon;
    counted.lastRequestMS = 812;
    const std::string text = writeJson(toJson(counted));
    EXPECT_NE(text.find("\"lastSuccessAt\":\"2026-03-01T12:00:00Z\""), std::string::npos);
    EXPECT_EQ(decodeJson<ScoreUpdateDiagnostics>(text, 4096), counted);

    json unknown = json::parse(text);
    // An unknown name makes the whole read fail; it is not quietly turned into a missing value.
    unknown["lastFailure"] = "timeout";
    EXPECT_THROW(decodeJson<ScoreUpdateDiagnostics>(unknown.dump(), 4096), JsonError);
    // Names are matched with their letter case, so "Network" is no issue.
    EXPECT_EQ(enumFromRaw<ScoreUpdateIssue>("Network"), std::nullopt);
    EXPECT_EQ(enumFromRaw<Route>("publicScore"), Route::publicScore);
}

class ScoreQueueHealthTest : public ::testing::Test {
  protected:
    // A game has to be set before a test sends anything, since a queue without one refuses each
    // message.
    ScoreQueueHealthTest() { queue.reset(game); }

    // Gives exactly the five keys that receive expects. The document ID is read from the queue at
    // the time of the call, so a message made before a reset keeps the old ID.
    json message(json pending, json failed) const {
        return {{"operation", "queue-status"},
                {"gameId", game.lowerText()},
                {"documentId", queue.documentID().lowerText()},
                {"pending", std::move(pending)},
                {"failed", std::move(failed)}};
    }

    ScoreQueueHealth queue;
};

TEST_F(ScoreQueueHealthTest, AcceptsOnlyWholeCountsInRange) {
    struct Case {
        json pending;
        bool accepted;
    };
    // The range is 0 to 100'000 with both ends included. 3.0 is a whole number and passes, 2.5
    // does not. A boolean must not pass as 0 or 1, nor a text as its number. 1e300 is whole but
    // far too large, and has to be refused before any conversion to an integer, which would be
    // undefined for it.
    const std::vector<Case> cases{
        {3, true},
        {3.0, true},
        {0, true},
        {100'000, true},
        {2.5, false},
        {-1, false},
        {100'001, false},
        {true, false},
        {false, false},
        {"3", false},
        {json(nullptr), false},
        {1e300, false},
    };
    for (const Case& c : cases) {
        // Each case gets a queue of its own; counts kept from an accepted case would make the
        // has_value check true for a refused one.
        ScoreQueueHealth fresh;
        fresh.reset(game);
        json body = message(c.pending, 1);
        // message filled in the ID of the fixture's queue, which the fresh one would refuse.
        // Writing it in upper case shows that letter case does not matter here.
        body["documentId"] = fresh.documentID().upperText();
        EXPECT_EQ(fresh.receive(body, 50.0), c.accepted) << c.pending.dump();
        EXPECT_EQ(fresh.pending().has_value(), c.accepted) << c.pending.dump();
    }
    ASSERT_TRUE(queue.receive(message(3.0, 0), 50.0));
    EXPECT_EQ(queue.pending(), 3);
    EXPECT_EQ(queue.failed(), 0);
    EXPECT_EQ(queue.observedUptime(), 50.0);
}

TEST_F(ScoreQueueHealthTest, RefusesForeignOrMalformedMessagesWithoutChangingAnything) {
    // Starts from known counts, 2 and 1 at uptime 40. Most of the refused messages carry 5 and 5
    // and all arrive at 60, so a partly applied one would show in the checks after the loop.
    ASSERT_TRUE(queue.receive(message(2, 1), 40.0));
    json sixKeys = message(5, 5);
    sixKeys["extra"] = 1;
    json fourKeys = message(5, 5);
    fourKeys.erase("failed");
    json otherOperation = message(5, 5);
    otherOperation["operation"] = "connect";
    json otherGameID = message(5, 5);
    otherGameID["gameId"] = otherGame.lowerText();
    json badGameID = message(5, 5);
    badGameID["gameId"] = "not a uuid";
    json numericGame = message(5, 5);
    numericGame["gameId"] = 7;
    json otherDocument = message(5, 5);
    otherDocument["documentId"] = Uuid::random().lowerText();
    // A single null count is refused like a missing key: the two counts are known together or not
    // at all.
    for (const json& bad :
         {sixKeys, fourKeys, otherOperation, otherGameID, badGameID, numericGame, otherDocument,
          message(nullptr, 5), message(5, nullptr), json::array(), json("queue-status")}) {
        EXPECT_FALSE(queue.receive(bad, 60.0)) << bad.dump();
    }
    EXPECT_EQ(queue.pending(), 2);
    EXPECT_EQ(queue.failed(), 1);
    EXPECT_EQ(queue.observedUptime(), 40.0);

    json upperCaseGame = message(6, 0);
    upperCaseGame["gameId"] = game.upperText();
    EXPECT_TRUE(queue.receive(upperCaseGame, 70.0));
    // Two nulls are a valid message and not an error: it is accepted and clears both the counts
    // and the time of the observation.
    EXPECT_TRUE(queue.receive(message(nullptr, nullptr), 80.0));
    EXPECT_FALSE(queue.observedUptime().has_value());
    EXPECT_FALSE(queue.pending().has_value());
}

TEST_F(ScoreQueueHealthTest, AResetRetiresTheOldDocumentAndNoGameTakesNothing) {
    // Has to be built before the reset, as it must carry the old document ID. The game stays the
    // same, so the ID is the only reason to refuse it.
    const json before = message(1, 1);
    queue.reset(game);
    EXPECT_FALSE(queue.receive(before, 10.0));
    EXPECT_TRUE(queue.receive(message(1, 1), 10.0));
    queue.reset(game);
    EXPECT_FALSE(queue.pending().has_value());

    queue.reset(std::nullopt);
    // Built after the reset and so carrying the current document ID; it is refused because the
    // queue has no game to compare with.
    json anyGame = message(1, 1);
    EXPECT_FALSE(queue.receive(anyGame, 10.0));
    // Object.defineProperty with nothing but a value makes a property that later scripts on the
    // page can neither assign nor redefine. The ID is written in lower case.
    EXPECT_EQ(queue.documentScript(),
              "Object.defineProperty(window, 'zorvantaQuelvoHealthDocument', { value: '" +
                  queue.documentID().lowerText() + "' });");
}

class HealthOperationsSnapshotTest : public ::testing::Test {
  protected:
    // state keeps a bare pointer to queue. The queue is declared before it and so is destroyed
    // after it.
    HealthOperationsSnapshotTest() {
        state.scoreRoute = Route::publicScore;
        state.healthReportGameID = game;
        state.scoreQueueHealth = &queue;
        queue.reset(game);
    }
    Operations at(double uptime) const { return state.operations(uptime); }
    // Always reports 4 pending and 2 failed, with both IDs in upper case; the uptime given here is
    // what later ages are counted from.
    void observeQueueAt(double uptime) {
        ASSERT_TRUE(queue.receive({{"operation", "queue-status"},
                                   {"gameId", game.upperText()},
                                   {"documentId", queue.documentID().upperText()},
                                   {"pending", 4},
                                   {"failed", 2}},
                                  uptime));
    }

    ScoreQueueHealth queue;
    HealthOperationsSnapshot state;
};

TEST_F(HealthOperationsSnapshotTest, JudgesScoreReadingAtItsThresholds) {
    using S = Operations::ScoreReadState;
    struct Case {
        Route route;
        bool delayed;
        std::optional<double> readStarted;
        std::optional<double> lastSuccess;
        S expected;
    };
    // Judged at uptime 100. A read begun at 80.0 is 20 seconds old and still reading; at 79.999 it
    // is delayed. A last success at 70.0 is 30 seconds old and still idle; at 69.999 it is
    // delayed. Without a route the state is unavailable, even with the delay flag set, and with a
    // route that flag outweighs a success one second ago. A start at 101.0 lies in the future and
    // is not taken as a running read.
    const std::vector<Case> cases{
        {Route::none, false, 90.0, std::nullopt, S::unavailable},
        {Route::none, true, std::nullopt, std::nullopt, S::unavailable},
        {Route::publicScore, true, std::nullopt, 99.0, S::delayed},
        {Route::publicScore, false, 80.0, std::nullopt, S::reading},
        {Route::publicScore, false, 79.999, std::nullopt, S::delayed},
        {Route::approvedSchool, false, std::nullopt, 70.0, S::idle},
        {Route::approvedSchool, false, std::nullopt, 69.999, S::delayed},
        {Route::publicScore, false, std::nullopt, std::nullopt, S::idle},
        {Route::publicScore, false, 101.0, std::nullopt, S::idle},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // All four inputs are set for each row, so nothing carries over from the row before.
        state.scoreRoute = cases[i].route;
        state.scoreDelayed = cases[i].delayed;
        state.scoreReadStartedUptime = cases[i].readStarted;
        state.scoreLastSuccessUptime = cases[i].lastSuccess;
        EXPECT_EQ(at(100.0).scoreReadState, cases[i].expected) << "case " << i;
    }
}

TEST_F(HealthOperationsSnapshotTest, UsesQueueCountsOfTheReportedGameWhileFresh) {
    // Seen at 10.0 and read at 100.0, the counts are 90 seconds old and still used. One
    // millisecond later they are dropped, while the age of 90'001 ms is still reported.
    observeQueueAt(10.0);
    const Operations fresh = at(100.0);
    EXPECT_EQ(fresh.scoreQueueObservedAgeMS, 90'000);
    EXPECT_EQ(fresh.scoreQueuePending, 4);
    EXPECT_EQ(fresh.scoreQueueFailed, 2);

    const Operations old = at(100.001);
    EXPECT_EQ(old.scoreQueueObservedAgeMS, 90'001);
    EXPECT_FALSE(old.scoreQueuePending.has_value());
    EXPECT_FALSE(old.scoreQueueFailed.has_value());

    // Here the uptime lies before the observation. The age is left out instead of turning
    // negative, and the counts go with it.
    const Operations ahead = at(9.0);
    EXPECT_FALSE(ahead.scoreQueueObservedAgeMS.has_value());
    EXPECT_FALSE(ahead.scoreQueuePending.has_value());

    // Counts belong to one game, so a report about another game gets none. The same holds when
    // neither side has a game, and when no queue is attached at all.
    state.healthReportGameID = otherGame;
    EXPECT_FALSE(at(20.0).scoreQueueObservedAgeMS.has_value());
    state.healthReportGameID.reset();
    queue.reset(std::nullopt);
    EXPECT_FALSE(at(20.0).scoreQueueObservedAgeMS.has_value());
    state.scoreQueueHealth = nullptr;
    EXPECT_FALSE(at(20.0).scoreQueueObservedAgeMS.has_value());
}

TEST_F(HealthOperationsSnapshotTest, NamesTheClockSourceAndItsFreshness) {
    using Source = Operations::ClockSource;
    using State = Operations::ClockState;
    state.clockReceivedUptime = 97.0;
    EXPECT_EQ(at(100.0).clockSource, Source::off);
    EXPECT_EQ(at(100.0).clockState, State::off);
    // With no clock path set, source and state are off, yet the age of the last reception is still
    // given: 100 - 97 = 3 seconds.
    EXPECT_EQ(at(100.0).clockAgeMS, 3000);

    // The simulator's path is named as such only while scoreboard diagnostics are enabled; until
    // then it counts as usb like any other path.
    state.controllerClockPath = HealthOperationsSnapshot::simulatorClockPath;
    EXPECT_EQ(at(100.0).clockSource, Source::usb);
    state.scoreboardDiagnosticsEnabled = true;
    EXPECT_EQ(at(100.0).clockSource, Source::simulator);
    state.controllerClockPath = "/dev/ttyACM0";
    EXPECT_EQ(at(100.0).clockSource, Source::usb);

    // An age of exactly 3 seconds is still fresh and 3.001 is stale. A path from which nothing has
    // been received yet is waiting.
    EXPECT_EQ(at(100.0).clockState, State::fresh);
    EXPECT_EQ(at(100.001).clockState, State::stale);
    state.clockReceivedUptime.reset();
    EXPECT_EQ(at(100.0).clockState, State::waiting);
}

TEST_F(HealthOperationsSnapshotTest, CopiesTheEngineAndNeverReportsANegativeBitRate) {
    state.running = true;
    state.finalizing = true;
    state.lowPowerMode = true;
    // A bit rate below zero is reported as 0, while a positive one, as at the end of the test,
    // passes through unchanged.
    state.targetVideoBitrate = -5;
    const Operations operations = at(1.0);
    EXPECT_TRUE(operations.programRunning);
    EXPECT_FALSE(operations.recording);
    EXPECT_TRUE(operations.finalizing);
    EXPECT_TRUE(operations.lowPowerMode);
    EXPECT_EQ(operations.targetVideoBitrate, 0);
    EXPECT_EQ(operations.incidentSequence, 0);
    state.targetVideoBitrate = 4'500'000;
    EXPECT_EQ(at(1.0).targetVideoBitrate, 4'500'000);
}

TEST(ScoreboardDiagnosticSnapshot, ReadsThePipelineWithItsTwoClocks) {
    EngineStatus status;
    status.scoreboardInProgram = true;
    // The 400 milliseconds are there on purpose: the written time has whole seconds, so this part
    // is lost in the JSON.
    status.scoreboardRendered =
        ScoreboardRenderTrace::make(7, ScoreboardTraceValues::make(3, 12, 0, 0, "Q2"), true,
                                    std::nullopt, noon + std::chrono::milliseconds(400));
    ScoreboardDiagnosticSnapshot::Source source;
    source.status = &status;
    source.scoreReadStartedUptime = 10.0;
    source.lastSuccessAt = noon + std::chrono::seconds(5);
    source.controllerClockPath = "/dev/ttyUSB0";
    source.scoreboardFreezeMarks = 2;
    source.scoreboardLastFreezeMark = noon;

    const auto snapshot = ScoreboardDiagnosticSnapshot::take(source, 12.5, noon);
    // The scoreboard is marked as in the program, but the engine is not running, and both are
    // needed.
    EXPECT_FALSE(snapshot.inProgram);
    // The request is timed by uptime: 12.5 - 10.0 = 2.5 seconds. The last success is timed by the
    // wall clock and lies 5 seconds ahead of noon, so its age is held at 0.
    EXPECT_EQ(snapshot.requestInFlightMS, 2500);
    EXPECT_EQ(snapshot.lastSuccessAgeMS, 0);
    EXPECT_EQ(snapshot.clockSource, "usb");
    EXPECT_EQ(snapshot.rendered, status.scoreboardRendered);

    // source points at status, so the next take sees this change without any new assignment.
    status.running = true;
    source.scoreReadStartedUptime.reset();
    source.controllerClockPath = HealthOperationsSnapshot::simulatorClockPath;
    const auto onAir =
        ScoreboardDiagnosticSnapshot::take(source, 12.5, noon + std::chrono::seconds(8));
    EXPECT_TRUE(onAir.inProgram);
    EXPECT_FALSE(onAir.requestInFlightMS.has_value());
    EXPECT_EQ(onAir.lastSuccessAgeMS, 3000);
    // No diagnostics switch is involved here, unlike in HealthOperationsSnapshot; the path alone
    // names the simulator.
    EXPECT_EQ(onAir.clockSource, "simulator");
    source.controllerClockPath.clear();
    EXPECT_EQ(ScoreboardDiagnosticSnapshot::take(source, 1, noon).clockSource, "off");

    EXPECT_FALSE(json::parse(writeJson(toJson(onAir))).contains("received"));
    source.receivedScoreboardValues = ScoreboardTraceValues::make(4, 12, 1, 0, "Q3");
    const auto received =
        ScoreboardDiagnosticSnapshot::take(source, 12.5, noon + std::chrono::seconds(8));
    const std::string text = writeJson(toJson(received));
    const json written = json::parse(text);
    EXPECT_FALSE(written.contains("requestInFlightMS"));
    EXPECT_EQ(written["received"]["home"], 4);
    EXPECT_EQ(written["received"]["homeSets"], 1);
    EXPECT_EQ(written["rendered"]["time"], "2026-03-01T12:00:00Z");
    EXPECT_EQ(written["lastFreezeMark"], "2026-03-01T12:00:00Z");
    const auto read = decodeJson<ScoreboardDiagnosticSnapshot>(text, 65'536);
    EXPECT_EQ(read.freezeMarks, 2);
    EXPECT_EQ(read.received, received.received);
    // Revision and values are compared one by one because the rendered time has lost its 400
    // milliseconds on the way through the text, so the whole trace would not be equal.
    EXPECT_EQ(read.rendered->revision, 7u);
    EXPECT_EQ(read.rendered->values, status.scoreboardRendered->values);
}

}  // namespace
}  // namespace quelvo
