/*
 * Takes the relay test build of the model through load, checks, start and safety deadline, while
 * the test itself answers the relay, the engine and the clock. RelayScene carries the flow:
 * loaded() and applyInputs() must come before checked(), and sending() does all three and then
 * goes live. Load, checks and start each resolve the code anew, so a test that goes live answers
 * three resolutions. Replies are held in client().resolves until the test gives them, which lets
 * it change the assignment or begin another load in between. Tests over a table build a fresh
 * RelayScene for each row.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "ModelHarness.hpp"
#include "RelayDoubles.hpp"
#include "ScriptedEngine.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/RelayTest.hpp"
#include "outputs/PublishTarget.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

// Keeps the code and input of the built-in session and changes the session's ID and title, so it
// stands for an answer that must not pass as the loaded assignment.
RelayResolvedSession otherSession() {
    RelayResolvedSession session = relayTestSession();
    session.sessionID = Uuid::random();
    session.title = "Another window";
    return session;
}

// As an exception pointer, a contribution failure fits the same case table as a plain
// runtime_error or a QuelvoError.
std::exception_ptr contributionFailure(RelayContributionError error) {
    return std::make_exception_ptr(RelayContributionFailure(error));
}

// A relay test build over held relay replies, its recordings in a folder of its own.
struct RelayScene {
    // Mode, scope and folder are set before a test reaches model(). The scope is the one the load
    // accepts; another or none ends it at accessNotConfirmed. The recordings folder is named here
    // but not made, which PassingChecksCreateTheMissingRecordingsFolder relies on.
    RelayScene() {
        harness.relayTestMode = true;
        harness.relayPairing->scope = "kestrels-test";
        harness.recordingRoot = folder.path() / "Videos" / "Zorvanta Quelvo";
    }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    ScriptedRelayClient& client() { return *harness.relayPairing->client; }
    // The notice of the part under test unless another source is named.
    std::optional<std::string> notice(NoticeSource source = NoticeSource::relay) {
        return notices().of(source);
    }
    std::string checkResult() { return checks().checkResult().get(); }
    void run() { harness.main.runUntilIdle(); }

    // Takes the operator's way, the code first and then loadGame(), and returns with the
    // resolution still held for the caller to answer. A wrong code leaves nothing held.
    void load(const std::string& code = "40619") {
        broadcast().setGameCode(code);
        model().loading().loadGame();
        run();
    }
    // The relay test's own entry, which the game load's guards keep from a load under way.
    void loadAgain(const std::string& code = "40619") {
        model().relayTest().load(code);
        run();
    }
    // Returns void because a failing ASSERT_ leaves the function with a bare return. One pending
    // resolution is required so that the reply can't land on an older request.
    void loaded(const RelayResolvedSession& session = relayTestSession()) {
        load();
        ASSERT_EQ(client().resolves.pending(), 1u);
        client().resolves.reply(session);
        run();
    }
    // A camera and a microphone, applied and healthy.
    void applyInputs() {
        // The choice is made first and applied second. Choosing again without applying makes the
        // checks refuse, as the "chosen but not applied" case shows.
        model().inputs().setVideoID("cam-1");
        model().inputs().setAudioID("mic-1");
        harness.runWithAppliedInputs();
    }
    void reportRecording() {
        // Built on the healthy status because a report carries the camera's health along with the
        // recording flag, and the checks read that health.
        EngineStatus status = harness.healthyStatus();
        status.recording = true;
        harness.report(status);
    }
    // The checks ran against the same assignment, and passed.
    void checked() {
        // Needs loaded() and applyInputs() first. The checks hold a resolution of their own, and
        // the reply has to repeat the loaded session or they end at assignmentChanged.
        model().checks().runChecks();
        run();
        ASSERT_EQ(client().resolves.pending(), 1u);
        client().resolves.reply(relayTestSession());
        ASSERT_TRUE(harness.settleUntil([&] { return !checks().checksRunning().get(); }));
        ASSERT_TRUE(checks().checksPassed().get()) << checkResult();
        // Readiness is confirmed after the checks have passed; an empty publishBlocker() then
        // shows that goLive() has nothing left in its way.
        model().checklist().confirmReadiness(false);
        ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);
    }
    // Loads, checks and goes live on inputs whose recording has not started: the start then asks
    // for it.
    void startUntilRecordingAsked() {
        loaded();
        applyInputs();
        checked();
        // Going live asks the relay for the assignment once more, and the recording is requested
        // after that answer.
        model().output().goLive();
        run();
        ASSERT_EQ(client().resolves.pending(), 1u);
        client().resolves.reply(relayTestSession());
        // Stops where the engine has been asked to record but no status says that it does. The
        // caller then either reports the recording or lets the time run out.
        ASSERT_TRUE(harness.settleUntil(
            [&] { return !harness.engine->callsStartingWith("startRecording").empty(); }));
    }
    // Goes live with the recording already running, and answers the assignment's check.
    void sending() {
        loaded();
        applyInputs();
        checked();
        // Reported before goLive(), so the start finds the recording running and can go on to the
        // publisher once the assignment is confirmed.
        reportRecording();
        model().output().goLive();
        run();
        ASSERT_EQ(client().resolves.pending(), 1u);
        client().resolves.reply(relayTestSession());
        ASSERT_TRUE(harness.settleUntil([&] { return !output().outputStarting().get(); }));
        // The publisher being given its targets is what these tests take as the sign that sending
        // has begun.
        ASSERT_EQ(harness.publisher->callsStartingWith("targets").size(), 1u) << *notice();
    }

    // Declared before the harness and so destroyed after it: the folder is still there while the
    // harness goes.
    peers::TemporaryFolder folder;
    ModelHarness harness;
};

// The fixture is itself a scene, so single-case tests call the helpers directly, while table tests
// make their own scenes beside it.
class RelayTestTest : public ::testing::Test, protected RelayScene {};

TEST_F(RelayTestTest, TheBuildStartsWithTheTestCodeAndAnotherCodeContactsNothing) {
    EXPECT_EQ(broadcast().gameCode().get(), "40619");
    load("40618");
    EXPECT_EQ(notice(), RelayTest::wrongCode);
    EXPECT_FALSE(model().loading().gameLoading().get());
    // The code is compared before the pairing is consulted, so a wrong one leads to no scope
    // lookup, no client and no resolution.
    EXPECT_TRUE(harness.relayPairing->servers.empty());
    EXPECT_TRUE(harness.relayPairing->clientsMade.empty());
    EXPECT_EQ(client().resolves.pending(), 0u);
    EXPECT_EQ(checkResult(), PreflightChecks::relayChecksPending);
}

TEST_F(RelayTestTest, LoadingResolvesTheTestAndNamesTheRecordingAfterIt) {
    load();
    EXPECT_TRUE(model().loading().gameLoading().get());
    // This stop comes from the load itself. Later tests count it: after one load and a start the
    // publisher has one stop, and the deadline makes it two.
    EXPECT_EQ(harness.publisher->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(harness.relayPairing->servers,
              std::vector<std::string>{"https://relay.zorvanta.invalid"});
    EXPECT_EQ(harness.relayPairing->clientsMade,
              std::vector<std::string>{"https://relay.zorvanta.invalid kestrels-test"});
    // The load is still held here, so what was asked of the pairing and the client can be read
    // before an answer changes anything.
    EXPECT_EQ(client().resolves.arguments, std::vector<std::string>{"40619"});
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Local test overlay only \u2014 no live scoring");
    client().resolves.reply(relayTestSession());
    run();
    EXPECT_FALSE(model().loading().gameLoading().get());
    ASSERT_TRUE(broadcast().relaySession()->has_value());
    EXPECT_EQ(broadcast().relaySession().get()->inputID, "input-7");
    ASSERT_TRUE(harness.engine->recordingGame);
    EXPECT_EQ(harness.engine->recordingGame->id, relayTestSession().sessionID);
    EXPECT_EQ(harness.engine->recordingGame->code, "40619");
    EXPECT_EQ(harness.engine->recordingGame->title, "RELAY TEST \u2014 Kestrels rehearsal");
    EXPECT_EQ(harness.engine->recordingGame->watchURL, "");
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(RelayTestTest, ALoadThatFailsSaysWhyInTheRelaysOwnWords) {
    struct Case {
        const char* name;
        // Changes the scene before the load starts; the rows that fail at the relay leave it
        // empty.
        std::function<void(RelayScene&)> arrange;
        // Answers the resolution; none when it is never asked.
        std::function<void(RelayScene&)> answer;
        const char* notice;
    };
    // Makes an answer that fails the held resolution. The exception pointer is captured by value,
    // so the row still owns it when the loop runs.
    const auto failWith = [](std::exception_ptr error) {
        return [error](RelayScene& s) { s.client().resolves.fail(error); };
    };
    // The first three rows end before the relay is asked and so have no answer. In the other four
    // the relay fails: contribution errors and unknown exceptions become fixed sentences, so the
    // transport error's text stays out of the notice, while a QuelvoError's own sentence is shown
    // as it is.
    const Case cases[] = {
        {"paired for another scope",
         [](RelayScene& s) { s.harness.relayPairing->scope = "eagles-test"; }, nullptr,
         RelayTest::accessNotConfirmed},
        {"not paired", [](RelayScene& s) { s.harness.relayPairing->scope.reset(); }, nullptr,
         RelayTest::accessNotConfirmed},
        {"server address unusable",
         [](RelayScene& s) { s.harness.relayPairing->serverUnusable = true; }, nullptr,
         RelayTest::relayUnavailable},
        {"approval required by the relay", [](RelayScene&) {},
         failWith(contributionFailure(RelayContributionError::approvalRequired)),
         RelayTest::accessNotConfirmed},
        {"relay answers nonsense", [](RelayScene&) {},
         failWith(contributionFailure(RelayContributionError::invalidResponse)),
         RelayTest::relayUnavailable},
        {"transport error carrying a token", [](RelayScene&) {},
         failWith(std::make_exception_ptr(
             std::runtime_error("rtmps://relay.test/contribute?user=publisher&pass=s3cret"))),
         RelayTest::relayUnavailable},
        {"operator sentence", [](RelayScene&) {},
         failWith(std::make_exception_ptr(QuelvoError("Relay window closed."))),
         "Relay window closed."},
    };
    for (const Case& c : cases) {
        RelayScene s;
        c.arrange(s);
        s.load();
        if (c.answer) {
            c.answer(s);
            s.run();
        } else {
            // A row without an answer also claims that the load stopped before it asked for a
            // resolution.
            EXPECT_EQ(s.client().resolves.pending(), 0u) << c.name;
        }
        EXPECT_EQ(s.notice(), c.notice) << c.name;
        EXPECT_FALSE(s.model().loading().gameLoading().get()) << c.name;
        // Whatever the cause, a failed load ends with the loading flag down and no session stored.
        EXPECT_FALSE(s.broadcast().relaySession()->has_value()) << c.name;
    }
}

TEST_F(RelayTestTest, ASecondLoadWhileTheFirstResolvesDropsTheFirstResultSilently) {
    load();
    loadAgain();
    ASSERT_EQ(client().resolves.pending(), 2u);
    // Replies go to the oldest request, so this one answers the first load. Its session is
    // dropped, and the loading flag stays up because the second load still waits.
    client().resolves.reply(otherSession());
    run();
    EXPECT_FALSE(broadcast().relaySession()->has_value());
    EXPECT_TRUE(model().loading().gameLoading().get());
    client().resolves.reply(relayTestSession());
    run();
    EXPECT_EQ(broadcast().relaySession().get()->sessionID, relayTestSession().sessionID);
    EXPECT_FALSE(model().loading().gameLoading().get());
    EXPECT_EQ(harness.engine->recordingGame->title, "RELAY TEST \u2014 Kestrels rehearsal");

    // A wrong code after a load under way retires that load and its flag.
    loadAgain();
    // The wrong code asks for nothing new, so the one held resolution belongs to the load before
    // it.
    loadAgain("11111");
    // The retired load fails late. Its error must not replace the wrongCode notice.
    client().resolves.fail(contributionFailure(RelayContributionError::unavailable));
    run();
    EXPECT_FALSE(model().loading().gameLoading().get());
    EXPECT_EQ(notice(), RelayTest::wrongCode);
    EXPECT_GE(client().invalidations, 2);
}

TEST_F(RelayTestTest, ChecksRefuseInputsThatAreNotTheAppliedHealthyCameraAndMicrophone) {
    struct Case {
        const char* name;
        // Breaks one condition of a scene that is otherwise ready, so the refusal can be put down
        // to that condition.
        std::function<void(RelayScene&)> spoil;
    };
    const Case cases[] = {
        {"test tone on", [](RelayScene& s) { s.model().inputs().setTestTone(true); }},
        {"no audio input",
         [](RelayScene& s) {
             s.model().inputs().setAudioID("");
             // Marking the empty choice as applied makes chosen and applied agree, which leaves
             // the missing microphone as the reason to refuse.
             s.model().inputs().noteApplied(s.model().inputs().inputSelection());
         }},
        {"chosen but not applied", [](RelayScene& s) { s.model().inputs().setAudioID("mic-2"); }},
        {"camera without signal",
         [](RelayScene& s) {
             EngineStatus status = s.harness.healthyStatus();
             status.cameraHealthy = false;
             s.harness.report(status);
         }},
    };
    for (const Case& c : cases) {
        RelayScene s;
        s.loaded();
        s.applyInputs();
        c.spoil(s);
        s.model().checks().runChecks();
        ASSERT_TRUE(s.harness.settleUntil([&] { return !s.checks().checksRunning().get(); }));
        EXPECT_EQ(s.checkResult(), RelayTest::inputsNotReady) << c.name;
        EXPECT_FALSE(s.checks().checksPassed().get()) << c.name;
        // The one resolution is the load's: unready inputs end the checks before the relay is
        // asked.
        EXPECT_EQ(s.client().resolves.arguments.size(), 1u) << c.name;
    }
}

TEST_F(RelayTestTest, PassingChecksCreateTheMissingRecordingsFolder) {
    loaded();
    applyInputs();
    // Loading and applying inputs must not have made the folder, or the test would not show that
    // the checks do.
    ASSERT_FALSE(std::filesystem::exists(harness.recordingRoot));
    checked();
    EXPECT_EQ(checkResult(), RelayTest::checksPassed);
    EXPECT_TRUE(std::filesystem::is_directory(harness.recordingRoot));
    // One resolution from the load and one from the checks, both for the same code.
    EXPECT_EQ(client().resolves.arguments, (std::vector<std::string>{"40619", "40619"}));
}

TEST_F(RelayTestTest, AFileInPlaceOfTheRecordingsFolderFailsTheChecks) {
    loaded();
    applyInputs();
    // The parent is a real folder and just the last part of the path is a file, so the folder
    // can't be made there.
    std::filesystem::create_directories(harness.recordingRoot.parent_path());
    folder.write("Videos/Zorvanta Quelvo", "not a folder");
    model().checks().runChecks();
    run();
    // The relay confirms the assignment, which leaves the folder as the cause of the failure.
    client().resolves.reply(relayTestSession());
    ASSERT_TRUE(harness.settleUntil([&] { return !checks().checksRunning().get(); }));
    EXPECT_EQ(checkResult(), RelayTest::relayUnavailable);
    EXPECT_FALSE(checks().checksPassed().get());
}

TEST_F(RelayTestTest, AnotherSessionOrInputFromTheRelayStopsBothTheChecksAndTheStart) {
    // The first answer differs in session ID, the second keeps the ID and differs in input,
    // "input-8" for "input-7". Comparing the ID alone would let the second one through.
    for (const RelayResolvedSession& changed :
         {otherSession(), RelayResolvedSession{relayTestSession().sessionID, "40619",
                                               "Kestrels rehearsal", "input-8"}}) {
        RelayScene s;
        s.loaded();
        s.applyInputs();
        s.model().checks().runChecks();
        s.run();
        s.client().resolves.reply(changed);
        ASSERT_TRUE(s.harness.settleUntil([&] { return !s.checks().checksRunning().get(); }));
        EXPECT_EQ(s.checkResult(), RelayTest::assignmentChanged);

        // The refused checks leave the loaded session in place, so a second run with the right
        // answer passes and the start can be reached.
        s.checked();
        s.model().output().goLive();
        s.run();
        s.client().resolves.reply(changed);
        ASSERT_TRUE(s.harness.settleUntil([&] { return !s.output().outputStarting().get(); }));
        EXPECT_EQ(s.notice(), RelayTest::assignmentChanged);
        // A change found at the start also takes back the passed checks and the confirmation, so
        // the operator has to go through both again.
        EXPECT_FALSE(s.checks().checksPassed().get());
        EXPECT_FALSE(s.checks().preflightConfirmed().get());
        EXPECT_TRUE(s.harness.publisher->callsStartingWith("targets").empty());
    }
}

TEST_F(RelayTestTest, TheStartRecordsFirstThenContributesAsTheSessionsInput) {
    startUntilRecordingAsked();
    // The engine has been asked but has not reported a recording, so nothing may be handed to the
    // publisher yet.
    EXPECT_TRUE(harness.publisher->callsStartingWith("targets").empty());
    reportRecording();
    run();
    ASSERT_EQ(harness.publisher->callsStartingWith("targets").size(), 1u);
    // Each attempt's target is a grant of the pairing's client for the session's input.
    std::optional<Outcome<PublishTarget>> target;
    // Plays the publisher's part by calling the source it was given. The single connection listed
    // below comes from this call, so the start asked for none by itself.
    harness.publisher->targets([&](Outcome<PublishTarget> asked) { target.emplace(asked); });
    EXPECT_EQ(
        harness.relayPairing->client->connectionsAsked,
        std::vector<std::string>{"40619 " + relayTestSession().sessionID.lowerText() + " input-7"});
    ASSERT_TRUE(target && target->ok());
    EXPECT_EQ(target->value().server, "rtmps://relay.test:443/contribute");
    // No time has passed on the scripted clock, so the deadline still shows its full 840 seconds.
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), 840);
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(RelayTestTest, ARecordingThatDoesNotStartInTwoSecondsSendsNothing) {
    startUntilRecordingAsked();
    // No status with a recording arrives in this time, so the start gives up, withdraws the passed
    // checks and never reaches the publisher.
    harness.main.advance(2s);
    EXPECT_EQ(notice(), RelayTest::archiveDidNotStart);
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_FALSE(checks().checksPassed().get());
    EXPECT_TRUE(harness.publisher->callsStartingWith("targets").empty());
}

TEST_F(RelayTestTest, TheSafetyDeadlineCountsDownThroughASuspendAndStopsOnlySending) {
    sending();
    std::vector<int> shown;
    // Records the seconds as they change and skips the empty value set when the deadline ends,
    // which is why the last entry can be 0 while the field itself is already empty.
    model().relayTest().relaySecondsRemaining().changed().connect([&] {
        if (const auto left = model().relayTest().relaySecondsRemaining().get())
            shown.push_back(*left);
    });
    harness.main.advance(3s);
    EXPECT_EQ(shown, (std::vector<int>{839, 838, 837}));
    harness.main.advance(97s);
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), 740);

    // The laptop sleeps ten minutes: the time asleep counts.
    harness.continuousClock->slept += 600s;
    // Ten minutes asleep and one second awake count together: 740 - 600 - 1 = 139.
    harness.main.advance(1s);
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), 139);
    harness.main.advance(138s);
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), 1);
    // With one second left the load's stop is still the only one.
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), 1u);
    harness.main.advance(1s);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), 2u);
    EXPECT_EQ(notice(), RelayTest::safetyStop);
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), std::nullopt);
    EXPECT_FALSE(checks().checksPassed().get());
    EXPECT_TRUE(harness.engine->callsStartingWith("stopRecording").empty());
    // The prefix "stop" would match "stopRecording" as well, so the engine got no stop of either
    // kind and the local recording goes on.
    EXPECT_TRUE(harness.engine->callsStartingWith("stop").empty());
    // The deadline fires once; more time must not stop the publisher again.
    harness.main.advance(10s);
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), 2u);
}

TEST_F(RelayTestTest, StoppingByHandEndsTheDeadlineAndStartsTheClientAfresh) {
    sending();
    const int before = client().invalidations;
    model().output().stopPublishing();
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), std::nullopt);
    EXPECT_EQ(client().invalidations, before + 1);
    EXPECT_EQ(
        notice(NoticeSource::output),
        "Computer relay output stopped. Local recording continues. If enabled, the cloud YouTube "
        "test continues with fallback until the operator ends it.");
    // 900 seconds is past the 840 of the deadline, so one still running would have put up its
    // notice by now.
    harness.main.advance(900s);
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), std::nullopt);
    EXPECT_NE(notice(), RelayTest::safetyStop);
}

TEST_F(RelayTestTest, ANewLoadWhileSendingCancelsTheDeadlineAndStopsThePublisher) {
    sending();
    const std::size_t stops = harness.publisher->callsStartingWith("stop").size();
    // Uses the relay test's own entry; the load stops the publisher and ends the deadline at once,
    // before the new resolution is answered.
    loadAgain();
    EXPECT_EQ(model().relayTest().relaySecondsRemaining().get(), std::nullopt);
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), stops + 1);
    harness.main.advance(900s);
    EXPECT_NE(notice(), RelayTest::safetyStop);
}

TEST_F(RelayTestTest, AModelThatGoesWhileSendingLeavesNoDeadlineBehind) {
    sending();
    const std::size_t stops = harness.publisher->callsStartingWith("stop").size();
    // Ends the model while its deadline is running. Neither the restart nor the 900 seconds after
    // it may add a stop to the publisher's calls.
    harness.restart();
    harness.main.advance(900s);
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), stops);
}

}  // namespace
}  // namespace quelvo::model_test
