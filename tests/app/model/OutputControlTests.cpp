/*
 * Drives the sending of a broadcast from the press of goLive to its end. A send resolves the game
 * again, reads the YouTube status where that applies, waits for a local recording and then starts
 * the publisher; a stop may arrive during these waits and must win. The doubles hold the answers
 * and the harness holds the clock, so a test picks the moment at which something changes. The
 * publisher's and engine's recorded calls show what was really started or stopped. Further tests
 * cover publisher reports, the operator's texts, the manual ending and the start paths supplied as
 * dependencies.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "GameServiceDoubles.hpp"
#include "HeldCalls.hpp"
#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "ScriptedPublisher.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const char* const assignmentChanged =
    "The event assignment changed. Reload the game and reconfirm the destination.";
const char* const archiveDidNotStart = "Local archive did not start; publishing was not started.";
const char* const pausedOnYouTube =
    "Sending paused. Local recording continues. Choose Resume sending to reconnect, or finish "
    "the event in YouTube Studio.";

// Mirrors the text that the scripted publisher records for a start. Server and key are both in it,
// so an equal call list proves which destination was used and that it was started once.
std::string startOf(const GameSession& session) {
    return "start " + session.destination.server() + " " + session.destination.streamKey().reveal();
}

// The fixture's harness suits tests with one course of events. Tests with a table of cases build a
// new ModelHarness for each row instead, so that notices, flags and recorded calls can't carry
// over from one row to the next.
class OutputControlTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    // The notice of the part under test unless another source is named.
    std::optional<std::string> notice(NoticeSource source = NoticeSource::output) {
        return notices().of(source);
    }
    void run() { harness.main.runUntilIdle(); }

    // A ready broadcast whose board is hidden, so that no virtual time ages a score.
    void ready(const GameSession& session = sessionOf()) {
        harness.makeReadyToSend(session);
        // The board is copied after the session is loaded and put back with one field changed, so
        // the teams and scores that came with the game stay in place.
        Scoreboard hidden = model().content().scoreboard().get();
        hidden.enabled = false;
        model().content().setScoreboard(hidden);
    }
    // Sends, and answers the resolution with `resolved`.
    void sendResolving(const GameSession& resolved) {
        output().goLive();
        run();
        ASSERT_EQ(harness.games.resolves.pending(), 1u);
        harness.games.resolves.reply(resolved);
        run();
    }
    void awaitRecordingAsked() {
        // Once the ask has reached the engine, the send is waiting for the recorder. A test may
        // then move the clock or report a status and know which wait it is acting on.
        ASSERT_TRUE(harness.settleUntil(
            [&] { return !harness.engine->callsStartingWith("startRecording").empty(); }));
    }
    void reportRecording() {
        // Built on the healthy status because a report replaces the inputs' health as well;
        // sending is refused when audio is reported unhealthy.
        EngineStatus status = harness.healthyStatus();
        status.recording = true;
        harness.report(status);
    }

    ModelHarness harness;
};

TEST_F(OutputControlTest, SendingStartsTheArchiveFirstAndPublishesTheResolvedDestination) {
    ready();
    output().goLive();
    // The flag and the blocker are checked before run(), so they must be set within the press
    // itself. That closes the gap in which a second press could begin another send.
    EXPECT_TRUE(output().outputStarting().get());
    EXPECT_EQ(model().checks().publishBlocker(), "Starting output\u2026");
    run();
    EXPECT_EQ(harness.games.resolves.argument(), "52817");
    harness.games.resolves.reply(sessionOf());
    awaitRecordingAsked();
    // Asking the engine to record is not enough. The publisher stays untouched until a status
    // report says that recording is under way.
    EXPECT_TRUE(harness.publisher->calls.empty());

    reportRecording();
    run();
    EXPECT_EQ(harness.publisher->calls, std::vector<std::string>{startOf(sessionOf())});
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(OutputControlTest, ARunningRecordingIsKeptAndPublishingFollowsWithoutWaiting) {
    ready();
    reportRecording();
    // Counted after the ready state is reached, so an equal count at the end shows that the send
    // itself caused no further read when a recording is already running.
    const std::size_t reads = harness.readRoots().size();
    sendResolving(sessionOf());
    EXPECT_EQ(harness.publisher->calls, std::vector<std::string>{startOf(sessionOf())});
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    EXPECT_EQ(harness.readRoots().size(), reads);
}

TEST_F(OutputControlTest, AStreamKeyChangedSinceTheChecksIsRefusedBeforeAnyRecording) {
    ready();
    json row = testing::liveGameRow();
    // The game, server and watch link stay the same, so the key alone has to be enough for the
    // refusal. It comes before the recorder is asked, and lowering the starting flag leaves the
    // operator free to try again.
    row["youtube_stream_key"] = "zzzz-yyyy-xxxx-wwww";
    sendResolving(sessionOf(row));
    EXPECT_EQ(notice(), assignmentChanged);
    EXPECT_TRUE(harness.publisher->calls.empty());
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    EXPECT_FALSE(output().outputStarting().get());
}

TEST_F(OutputControlTest, AChangedWatchLinkOrGameIsAChangedAssignment) {
    json otherGame = testing::liveGameRow();
    otherGame["id"] = "0f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
    GameSession otherWatch = sessionOf();
    otherWatch.watchURL = *Url::parse("https://www.youtube.com/watch?v=AAAAAAAAAAA");
    // One session differs in its game id and the other in its watch link, while both keep the
    // stream key. Comparing keys alone would let either of them through.
    for (const GameSession& resolved : {sessionOf(otherGame), otherWatch}) {
        ModelHarness h;
        h.makeReadyToSend();
        h.model().output().goLive();
        h.main.runUntilIdle();
        h.games.resolves.reply(resolved);
        h.main.runUntilIdle();
        EXPECT_EQ(h.model().notices().of(NoticeSource::output), assignmentChanged);
        EXPECT_TRUE(h.publisher->calls.empty());
    }
}

TEST_F(OutputControlTest, ARecorderThatNeverStartsIsGivenUpAfterTwoSecondsAndKeepsItsAsk) {
    ready();
    sendResolving(sessionOf());
    awaitRecordingAsked();
    // The limit is tested from both sides: at 1900 ms the send still waits without a notice, and
    // the next 100 ms bring it to 2000 ms, where it gives up.
    harness.main.advance(1900ms);
    EXPECT_TRUE(output().outputStarting().get());
    EXPECT_EQ(notice(), std::nullopt);
    harness.main.advance(100ms);
    EXPECT_EQ(notice(), archiveDidNotStart);
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_TRUE(harness.publisher->calls.empty());
    // Giving up does not withdraw the request to record. No stop is sent, so a recorder that
    // starts late is not ended by the failed send.
    EXPECT_TRUE(harness.engine->callsStartingWith("stopRecording").empty());
}

TEST_F(OutputControlTest, StoppingDuringAnyWaitOfTheSendPublishesNothing) {
    struct Case {
        const char* name;
        // Brings the send to its wait and stops it there.
        std::function<void(ModelHarness&)> stopInWait;
    };
    const auto stop = [](ModelHarness& h) { h.model().output().stopPublishing(); };
    const Case cases[] = {
        {"resolution",
         [stop](ModelHarness& h) {
             ASSERT_EQ(h.games.resolves.pending(), 1u);
             stop(h);
             h.main.runUntilIdle();
             h.games.resolves.reply(sessionOf());
         }},
        {"YouTube status",
         [stop](ModelHarness& h) {
             h.games.resolves.reply(sessionOf());
             h.main.runUntilIdle();
             ASSERT_EQ(h.youtube->statuses.pending(), 1u);
             stop(h);
             h.main.runUntilIdle();
             h.youtube->statuses.reply(YouTubeControlState{
                 .approved = true, .state = "ready", .autoStart = false, .autoStop = false});
         }},
        {"recording poll",
         [stop](ModelHarness& h) {
             h.games.resolves.reply(sessionOf());
             h.main.runUntilIdle();
             h.youtube->statuses.reply(YouTubeControlState{
                 .approved = true, .state = "ready", .autoStart = false, .autoStop = false});
             ASSERT_TRUE(h.settleUntil(
                 [&] { return !h.engine->callsStartingWith("startRecording").empty(); }));
             // At 300 ms the send is well within its two seconds of waiting for the recorder, so
             // it is the stop that ends it and not the time limit.
             h.main.advance(300ms);
             stop(h);
             EngineStatus recording = h.healthyStatus();
             recording.recording = true;
             h.report(recording);
         }},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        // Both switches are needed for the send to pass through the YouTube status request;
        // without that request the second and third rows would have nothing to answer.
        h.youtube->supports = true;
        h.youtube->client = true;
        h.makeReadyToSend();
        h.model().youtube().acceptYouTubeState(YouTubeControlState{
            .approved = true, .state = "ready", .autoStart = false, .autoStop = false});
        h.model().output().goLive();
        h.main.runUntilIdle();
        c.stopInWait(h);
        // Three seconds outlast the two-second recorder limit. A send that had survived the stop
        // would show itself by then, with a start call or with its own notice in place of the
        // paused one.
        h.main.advance(3s);
        // The stop reaches the publisher although nothing was started, and it must be the sole
        // call.
        EXPECT_EQ(h.publisher->calls, std::vector<std::string>{"stop"}) << c.name;
        EXPECT_FALSE(h.model().output().outputStarting().get()) << c.name;
        EXPECT_EQ(h.model().notices().of(NoticeSource::output), pausedOnYouTube) << c.name;
    }
}

TEST_F(OutputControlTest, TheYouTubePathRefusesInTheOrderOfItsRules) {
    struct Case {
        const char* name;
        bool schoolEnds;
        bool client;
        // Unset where the send is refused before it asks for a status, so there is no request to
        // answer. With a notice expected the publisher must stay unused; without one it must be
        // started once.
        std::optional<YouTubeControlState> reply;
        std::optional<std::string> notice;
    };
    // The four refused replies break one condition each. An absent auto stop counts as a refusal
    // too, since it does not say that the setting is off. Where the school ends the event, auto
    // start and auto stop may both be on, and the state testing is accepted as well as ready.
    const Case cases[] = {
        {"no client", false, false, std::nullopt, "Approve YouTube control first."},
        {"auto start on", false, true,
         YouTubeControlState{
             .approved = true, .state = "ready", .autoStart = true, .autoStop = false},
         "YouTube is not ready. Check Status before sending."},
        {"auto stop absent", false, true,
         YouTubeControlState{
             .approved = true, .state = "live", .autoStart = false, .autoStop = std::nullopt},
         "YouTube is not ready. Check Status before sending."},
        {"not approved", false, true,
         YouTubeControlState{
             .approved = false, .state = "ready", .autoStart = false, .autoStop = false},
         "YouTube is not ready. Check Status before sending."},
        {"complete", false, true,
         YouTubeControlState{
             .approved = true, .state = "complete", .autoStart = false, .autoStop = false},
         "YouTube is not ready. Check Status before sending."},
        {"school ends it, auto start on", true, true,
         YouTubeControlState{
             .approved = true, .state = "ready", .autoStart = true, .autoStop = true},
         std::nullopt},
        {"explicit control", false, true,
         YouTubeControlState{
             .approved = true, .state = "testing", .autoStart = false, .autoStop = false},
         std::nullopt},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.youtube->supports = !c.schoolEnds;
        h.youtube->schoolEnds = c.schoolEnds;
        h.youtube->client = c.client;
        h.makeReadyToSend();
        // This earlier state is acceptable in all rows, so the button is not blocked. The refusals
        // must therefore come from the status read during the send and not from what was known
        // before it.
        h.model().youtube().acceptYouTubeState(YouTubeControlState{
            .approved = true, .state = "ready", .autoStart = false, .autoStop = false});
        // Where the school ends the event, readiness waits for its approval.
        h.model().checklist().confirmReadiness(false);
        // With a recording already running, an accepted status leads straight to the publisher,
        // and the row needs no recorder wait.
        EngineStatus recording = h.healthyStatus();
        recording.recording = true;
        h.report(recording);
        // Without this check a blocked button could pass for a refusal, since nothing is published
        // in either case.
        ASSERT_EQ(h.model().checks().publishBlocker(), std::nullopt) << c.name;
        h.model().output().goLive();
        h.main.runUntilIdle();
        h.games.resolves.reply(sessionOf());
        h.main.runUntilIdle();
        if (c.reply) h.youtube->statuses.reply(*c.reply);
        h.main.runUntilIdle();
        EXPECT_EQ(h.model().notices().of(NoticeSource::output), c.notice) << c.name;
        EXPECT_EQ(h.publisher->calls.size(), c.notice ? 0u : 1u) << c.name;
        if (!c.notice) {
            // The status read on the way is also kept for display: in the last row testing takes
            // the place of the earlier ready.
            EXPECT_EQ(h.model().youtube().youtubeState().get(), c.reply) << c.name;
        }
    }
}

TEST_F(OutputControlTest, TheEndingChoiceIsAskedAgainAfterTheResolutionAndAfterTheRecording) {
    harness.youtube->schoolEnds = true;
    ready();
    model().checklist().confirmReadiness(true);
    sendResolving(sessionOf());
    awaitRecordingAsked();
    // The ending approval given with readiness is withdrawn while the send waits for the recorder.
    // The recording then starts as asked, but the choice is looked at once more before publishing.
    model().youtube().chooseEnding(false);
    reportRecording();
    run();
    EXPECT_EQ(notice(),
              "YouTube ending approval changed while recording started. Confirm readiness again "
              "before sending; local recording continues.");
    EXPECT_TRUE(harness.publisher->calls.empty());
    // The refusal concerns YouTube alone, so the local recording that has just begun is left
    // running, as the notice promises.
    EXPECT_TRUE(harness.engine->callsStartingWith("stopRecording").empty());

    // The second round withdraws the approval one wait earlier, before the resolution is answered.
    // The notice differs from the first because this send had not yet come to the recording.
    model().checklist().confirmReadiness(true);
    output().goLive();
    run();
    model().youtube().chooseEnding(false);
    harness.games.resolves.reply(sessionOf());
    run();
    EXPECT_EQ(notice(), "YouTube ending approval changed. Confirm readiness again before sending.");
}

TEST_F(OutputControlTest, InputsLostDuringTheResolutionAndForeignErrorsEndTheSend) {
    ready();
    output().goLive();
    run();
    // Audio is healthy at the press and lost before the resolution arrives. Health checked at the
    // press alone would let a silent broadcast out, so it has to be checked again after the wait.
    EngineStatus noAudio = harness.healthyStatus();
    noAudio.audioHealthy = false;
    harness.report(noAudio);
    harness.games.resolves.reply(sessionOf());
    run();
    EXPECT_EQ(notice(), "Inputs or live scores are not ready. Check health before publishing.");

    harness.runWithAppliedInputs();
    output().goLive();
    run();
    // The error's text holds a server address and a path such as a stream key would have. The
    // notice is a fixed sentence, so nothing from an unknown error reaches the operator's screen.
    harness.games.resolves.fail(std::runtime_error("rtmps://a.rtmps.youtube.com/live2/secret"));
    run();
    EXPECT_EQ(notice(), "Preflight failed. Nothing was published.");

    // Exactly 10 GB sits on the limit and is refused, because the rule asks for more than 10 GB. A
    // comparison that accepted equality would fail here.
    harness.freeBytes = 10'000'000'000;
    output().goLive();
    run();
    harness.games.resolves.reply(sessionOf());
    // The press raised this flag, so its fall marks the end of the send. Waiting for it avoids
    // guessing how long the disk check takes.
    ASSERT_TRUE(harness.settleUntil([&] { return !output().outputStarting().get(); }));
    EXPECT_EQ(notice(),
              "Recording disk: 10 GB available. Free more than 10 GB before recording. Open "
              "Storage to review saved broadcasts.");
    EXPECT_TRUE(harness.publisher->calls.empty());
}

TEST_F(OutputControlTest, SendingRefusesWhatMustEndFirstAndIsSilentWhileBlocked) {
    ready();
    // These two refusals are checked without a run(), so the notice must be given within the
    // press. Both name something the operator has to end first.
    setForTest(model().content().highlightLoading(), true);
    output().goLive();
    EXPECT_EQ(notice(), "Finish loading highlights, or cancel loading, before broadcasting.");
    setForTest(model().content().highlightLoading(), false);

    broadcast().setUpdateSessionActive(true);
    output().goLive();
    EXPECT_EQ(notice(), "Finish or dismiss the update before publishing.");
    broadcast().setUpdateSessionActive(false);

    // The notice of the refusal above is cleared so that the empty one below speaks for this press
    // alone.
    notices().clear(NoticeSource::output);
    // An unconfirmed preflight is an ordinary blocked state: the press does nothing, gives no
    // notice and sends no resolution request.
    setForTest(checks().preflightConfirmed(), false);
    output().goLive();
    run();
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(harness.games.resolves.pending(), 0u);
}

TEST_F(OutputControlTest, StopPublishingNamesWhereTheEventEnds) {
    struct Case {
        const char* name;
        bool relay;
        std::function<void(ModelHarness&)> arrange;
        const char* notice;
    };
    GameSession nfhs = sessionOf();
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    const Case cases[] = {
        {"YouTube", false, [](ModelHarness&) {}, pausedOnYouTube},
        {"NFHS", false, [nfhs](ModelHarness& h) { h.model().broadcast().loadGame(nfhs); },
         "Sending paused. Local recording continues. Choose Resume sending to reconnect, or "
         "finish the event in NFHS Console."},
        {"ended", false, [](ModelHarness& h) { h.model().youtube().confirmEnded(); },
         "Sending stopped. Choose Save & finish to stop the program and save your recording."},
        {"relay", true, [](ModelHarness&) {},
         "Computer relay output stopped. Local recording continues. If enabled, the cloud YouTube "
         "test continues with fallback until the operator ends it."},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.relayTestMode = c.relay;
        h.model().broadcast().loadGame(sessionOf());
        c.arrange(h);
        // Set by hand so that a stop that clears it can be seen. The relay stop does so and the
        // others must leave it true.
        setForTest(h.model().checks().checksPassed(), true);
        h.model().output().noteBroadcastStarted();
        // Read after the row's arrangement, which may load another game, so a difference below can
        // come from the stop alone.
        const Uuid revision = h.model().broadcast().sessionRevision();
        h.model().output().stopPublishing();
        EXPECT_EQ(h.model().notices().of(NoticeSource::output), c.notice) << c.name;
        EXPECT_EQ(h.publisher->calls, std::vector<std::string>{"stop"}) << c.name;
        EXPECT_EQ(h.model().checks().checksPassed().get(), !c.relay) << c.name;
        // A relay stop renews the revision and drops the passed checks, so its checks have to be
        // run again. An ordinary stop keeps both, which lets the operator resume sending.
        EXPECT_EQ(h.model().broadcast().sessionRevision() != revision, c.relay) << c.name;
        // Stopping does not erase that the broadcast had begun; the manual ending depends on this
        // flag.
        EXPECT_TRUE(h.model().output().broadcastWasStarted().get()) << c.name;
        // The prefix covers stopRecording and other engine calls that begin with stop, so neither
        // the program nor the recording may be ended here.
        EXPECT_TRUE(h.engine->callsStartingWith("stop").empty()) << c.name;
    }
}

TEST_F(OutputControlTest, PublisherReportsKeepTheOnAirStretchAndTheReturnConfirmation) {
    model();
    setForTest(output().returnConfirmed(), true);
    // Connecting already withdraws the operator's confirmation of the return picture, but the
    // on-air time waits for the first sending report.
    harness.reportPublisher(publisherIn("connecting"));
    EXPECT_FALSE(output().returnConfirmed().get());
    EXPECT_EQ(output().onAirStartedAt().get(), std::nullopt);

    const WallTime first = harness.wallClock->now();
    harness.reportPublisher(publisherIn("sending"));
    EXPECT_EQ(output().onAirStartedAt().get(), first);
    EXPECT_TRUE(output().broadcastWasStarted().get());

    setForTest(output().returnConfirmed(), true);
    // The clock moves on ten seconds so that a time stamped afresh after the reconnect would
    // differ from the first. A dropped connection belongs to the same stretch on air.
    harness.wallClock->advance(10s);
    harness.reportPublisher(publisherIn("reconnecting"));
    EXPECT_FALSE(output().returnConfirmed().get());
    harness.reportPublisher(publisherIn("sending"));
    EXPECT_EQ(output().onAirStartedAt().get(), first);

    // Idle is what ends the stretch. The next sending report is stamped with the current time, ten
    // seconds after the first, while the started flag stays set throughout.
    harness.reportPublisher(publisherIn("idle"));
    EXPECT_EQ(output().onAirStartedAt().get(), std::nullopt);
    EXPECT_TRUE(output().broadcastWasStarted().get());
    harness.reportPublisher(publisherIn("sending"));
    EXPECT_EQ(output().onAirStartedAt().get(), harness.wallClock->now());

    // A state the publisher does not have counts as output under way, never as on air.
    setForTest(output().returnConfirmed(), true);
    harness.reportPublisher(publisherIn("idle"));
    // Lowered by hand, since the earlier sending reports had set it and the unknown state could
    // not be judged otherwise.
    setForTest(output().broadcastWasStarted(), false);
    harness.reportPublisher(publisherIn("paused"));
    EXPECT_FALSE(output().returnConfirmed().get());
    EXPECT_FALSE(output().broadcastWasStarted().get());
    EXPECT_EQ(output().onAirStartedAt().get(), std::nullopt);
    // The refusal shows the practical side of the rule: the program can't be stopped under an
    // output whose state is unknown.
    model().program().stop();
    EXPECT_EQ(notice(NoticeSource::program), "Stop publishing before stopping the program.");
}

TEST_F(OutputControlTest, TheBroadcastNoteShowsOnlyThePublishersOwnTexts) {
    model();
    PublisherStatus idle;
    idle.message = PublisherStatus::relayDeniedMessage;
    harness.reportPublisher(idle);
    EXPECT_EQ(output().broadcastNote(), PublisherStatus::relayDeniedMessage);

    PublisherStatus sending = publisherIn("sending");
    sending.message = PublisherStatus::sendingMessage;
    sending.kbps = 2400;
    sending.frames = 1234567;
    sending.attempts = 2;
    // The bitrate is cut to whole kilobits and not rounded: 3500999 becomes 3500, where rounding
    // would give 3501.
    sending.targetVideoBitrate = 3'500'999;
    harness.reportPublisher(sending);
    EXPECT_EQ(output().broadcastNote(),
              "Sending \u2022 verify destination return\n2400 kb/s \u00B7 1234567 frames \u00B7 "
              "attempt 2\nVideo target: 3500 kb/s \u00B7 adaptive");

    // A message that is not one of the publisher's own is replaced by the standard text for the
    // state. This one has a stream key in it, which must not appear in the note.
    sending.message = "connect rtmps://a.rtmps.youtube.com/live2/abcd-efgh-ijkl-mnop failed";
    harness.reportPublisher(sending);
    EXPECT_EQ(output().broadcastNote().find("abcd"), std::string::npos);
    // The figures follow on later lines, so the comparison stops at the first line break.
    EXPECT_EQ(output().broadcastNote().substr(0, output().broadcastNote().find('\n')),
              PublisherStatus::sendingMessage);
    // The same replacement applies when idle, with the text for not sending, so a server name from
    // a failed lookup stays out of the note.
    idle.message = "lookup of a.rtmps.youtube.com failed";
    harness.reportPublisher(idle);
    EXPECT_EQ(output().broadcastNote(), PublisherStatus::notSending);

    PublisherStatus held = publisherIn("reconnecting");
    // A known message is kept as it is while reconnecting, which lets the operator see why the
    // destination refuses the stream.
    held.message = PublisherStatus::destinationHoldsStreamMessage;
    harness.reportPublisher(held);
    EXPECT_EQ(output().broadcastNote().substr(0, output().broadcastNote().find('\n')),
              PublisherStatus::destinationHoldsStreamMessage);
}

TEST_F(OutputControlTest, AManualEndingNeedsAStartedBroadcastItsSheetAndAnIdleNFHSOutput) {
    struct Case {
        const char* name;
        std::function<void(ModelHarness&)> arrange;
        // True when the confirmation must take effect: the ending is recorded, the sheet closes
        // and the publisher is stopped. False expects none of these and no notice.
        bool ends;
    };
    GameSession nfhs = sessionOf();
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    const Case cases[] = {
        {"YouTube while sending", [](ModelHarness&) {}, true},
        {"never started",
         [](ModelHarness& h) { setForTest(h.model().output().broadcastWasStarted(), false); },
         false},
        {"no sheet", [](ModelHarness& h) { h.model().output().withdrawManualBroadcastEnd(); },
         false},
        {"busy", [](ModelHarness& h) { setForTest(h.model().checks().checksRunning(), true); },
         false},
        {"NFHS while sending", [nfhs](ModelHarness& h) { h.model().broadcast().loadGame(nfhs); },
         false},
        {"NFHS once idle",
         [nfhs](ModelHarness& h) {
             // The sending report before this left the NFHS output active; the idle report alone
             // sets this row apart from the refused one above it.
             h.model().broadcast().loadGame(nfhs);
             h.reportPublisher(publisherIn("idle"));
         },
         true},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.model().broadcast().loadGame(sessionOf());
        // The starting point is a YouTube broadcast that is sending and has its sheet open, which
        // may be ended by hand. Each row after the first changes this, so the outcome can be put
        // down to that change.
        h.reportPublisher(publisherIn("sending"));
        h.model().output().offerManualBroadcastEnd();
        ASSERT_TRUE(h.window.showManualBroadcastEnd.get()) << c.name;
        c.arrange(h);
        h.model().output().confirmManualBroadcastEnded();
        EXPECT_EQ(h.model().youtube().youtubeEndConfirmed().get(), c.ends) << c.name;
        if (c.ends) {
            EXPECT_FALSE(h.model().output().manualEndOffered().get()) << c.name;
            EXPECT_FALSE(h.window.showManualBroadcastEnd.get()) << c.name;
        }
        // The stop is also sent when the output is already idle, as in the last row. A refused
        // confirmation leaves the publisher alone.
        EXPECT_EQ(h.publisher->calls.size(), c.ends ? 1u : 0u) << c.name;
        EXPECT_EQ(h.model().notices().of(NoticeSource::output),
                  c.ends ? std::optional<std::string>(
                               "Sending stopped. You reported ending the event externally. Local "
                               "recording continues; choose Save & finish when ready.")
                         : std::nullopt)
            << c.name;
    }
}

// The other start paths' bodies come from their own parts: the entry hands each a copy of what
// it sends and a ticket that a stop retires.
TEST_F(OutputControlTest, TheAdHocEntryRunsItsBodyUnderTheOutputStartFlagUntilAStop) {
    std::vector<std::string> started;
    std::optional<OutputControl::StartTicket> ticket;
    // Holds the body at its wait, so the test can look at the flag and the ticket while a start is
    // in progress.
    HeldCalls<int> bodyWait;
    // The entry is installed before model() is first called, because it belongs to the
    // dependencies that the model is given.
    harness.arrange = [&](QuelvoModel::Dependencies& dependencies) {
        dependencies.adHocStart = [&](AdHocBroadcast adHoc, PublishDestination destination,
                                      OutputControl::StartTicket given) -> Task<void> {
            started.push_back(adHoc.title() + " " + destination.server());
            ticket = given;
            co_await bodyWait.call("body");
        };
    };
    model().loading().createAdHoc(youtubeAdHoc());
    harness.runWithAppliedInputs();
    setForTest(checks().checksPassed(), true);
    model().checklist().confirmReadiness(false);

    output().goLive();
    run();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "Scrimmage " + youtubeAdHoc().destination()->server());
    EXPECT_TRUE(output().outputStarting().get());
    EXPECT_TRUE(output().current(*ticket));
    // The first body is still waiting, so this press must be ignored; a second entry in the list
    // would mean two outputs at once.
    output().goLive();
    run();
    EXPECT_EQ(started.size(), 1u);

    // The stop takes effect while the body is still suspended: the ticket is out of date and the
    // flag is down without waiting for the body to return.
    output().stopPublishing();
    run();
    EXPECT_FALSE(output().current(*ticket));
    EXPECT_FALSE(output().outputStarting().get());

    output().goLive();
    run();
    ASSERT_EQ(started.size(), 2u);
    // Two bodies are waiting by now, the stopped one and the one begun after it, so two replies
    // are needed. The stopped body's late return must leave no notice.
    bodyWait.reply(1);
    bodyWait.reply(1);
    run();
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(OutputControlTest, TheRelayChecksEntryHandsItsBodyTheSessionAndTheRevisionItNoted) {
    harness.relayTestMode = true;
    std::vector<std::string> checked;
    HeldCalls<int> bodyWait;
    harness.arrange = [&](QuelvoModel::Dependencies& dependencies) {
        dependencies.relayChecks = [&](RelayResolvedSession session, Uuid revision) -> Task<void> {
            checked.push_back(session.code + " " + revision.lowerText());
            co_await bodyWait.call("body");
        };
    };
    broadcast().loadRelayTest(RelayResolvedSession{Uuid::random(), "40619", "Relay", "input-1"});
    // A game that is still loading must keep the checks from starting, as the session they would
    // examine could be about to change.
    model().loading().setGameLoading(true);
    model().checks().runChecks();
    EXPECT_TRUE(checked.empty());
    model().loading().setGameLoading(false);

    // Set to true first so that the new run has something to clear: an earlier pass must not count
    // while the checks are being repeated.
    setForTest(checks().checksPassed(), true);
    model().checks().runChecks();
    run();
    ASSERT_EQ(checked.size(), 1u);
    // The revision handed over equals the current one, so a body can later compare the two and
    // notice that the session changed during its wait.
    EXPECT_EQ(checked[0], "40619 " + broadcast().sessionRevision().lowerText());
    EXPECT_TRUE(checks().checksRunning().get());
    EXPECT_FALSE(checks().checksPassed().get());
    bodyWait.reply(1);
    run();
    EXPECT_FALSE(checks().checksRunning().get());
}

TEST_F(OutputControlTest, TheRelayStartEntryNotesTheRevisionThatItsStopRenews) {
    harness.relayTestMode = true;
    std::vector<Uuid> revisions;
    std::optional<OutputControl::StartTicket> ticket;
    HeldCalls<int> bodyWait;
    harness.arrange = [&](QuelvoModel::Dependencies& dependencies) {
        dependencies.relayStart = [&](RelayResolvedSession, Uuid revision,
                                      OutputControl::StartTicket given) -> Task<void> {
            revisions.push_back(revision);
            ticket = given;
            co_await bodyWait.call("body");
        };
    };
    broadcast().loadRelayTest(RelayResolvedSession{Uuid::random(), "40619", "Relay", "input-1"});
    // The inputs are chosen and applied here step by step, since this test loads a relay session
    // and does not go through ready().
    model().inputs().setVideoID("cam-1");
    model().inputs().setAudioID("mic-1");
    harness.runWithAppliedInputs();
    setForTest(checks().checksPassed(), true);
    model().checklist().confirmReadiness(false);
    ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);

    // Noted before the press to show that the body receives this very revision and that the start
    // does not renew it.
    const Uuid noted = broadcast().sessionRevision();
    output().goLive();
    run();
    ASSERT_EQ(revisions, std::vector<Uuid>{noted});
    EXPECT_TRUE(output().outputStarting().get());
    output().stopPublishing();
    run();
    // The stop leaves the waiting body with an old revision and a retired ticket, two separate
    // signs by which it can tell that its start is over.
    EXPECT_NE(broadcast().sessionRevision(), noted);
    EXPECT_FALSE(output().current(*ticket));
    EXPECT_FALSE(output().outputStarting().get());
}

}  // namespace
}  // namespace quelvo::model_test
