/*
 * Drives the preflight checks and the publish blocker of a model through a test harness, and
 * compares the exact sentences shown to the operator. A run that needs the game service is held
 * open at its resolve request; the test then replies, fails it or changes the model in the
 * meantime, and waits until the running flag drops. Results come back through the shared check
 * state: running, passed, confirmed, result text and feedback. Time is moved by hand on two
 * separate clocks, a monotonic one and a wall clock, since freshness must follow the first. The
 * last test sets up one blocking condition per table row on a broadcast that is otherwise ready.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Severity = OperatorMessage::Severity;

const char* const passedWithScores =
    "Inputs, live scores, assigned destination and disk space checked. Still verify headset "
    "audio/sync and the viewer picture on YouTube. No video sent.";
// Expected both when the resolved session differs from the loaded one and when the loaded session
// has gone by the time the reply arrives.
const char* const assignmentChanged = "Event assignment changed. Reload game before continuing.";
const char* const changedDuring = "Inputs or scores changed during checks. Verify and retry.";
// This sentence serves as a check result and as a publish blocker, and the blocker table also
// compares against it to pick out its one row that keeps the scoreboard visible.
const char* const staleScores = "Wait for fresh scores or hide the scoreboard.";

// Builds a session that differs from the standard live row in its stream key alone, so a failed
// comparison can be blamed on the key.
GameSession withKey(const char* key) {
    json row = testing::liveGameRow();
    row["youtube_stream_key"] = key;
    return sessionOf(row);
}

// A free function with this signature can be stored directly in the std::function columns of the
// case tables.
void clearSession(ModelHarness& h) {
    h.clearGameSession();
}

// The leading :: is needed because plain testing inside this namespace finds the project's own
// helpers, such as liveGameRow, and not gtest.
class PreflightChecksTest : public ::testing::Test {
  protected:
    // The root lies two levels below the temporary folder and is not created here, so the later
    // is_directory assertions show that a check run made it. It is set before a test body can ask
    // for the model.
    PreflightChecksTest() { harness.recordingRoot = folder.path() / "Videos" / "Zorvanta Quelvo"; }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    PreflightChecks& checks() { return model().checks(); }
    // Loading by code makes one resolve request of its own, which tests that count requests have
    // to include.
    void loaded() {
        harness.loadCode("52817");
        harness.runWithAppliedInputs();
    }
    // Runs the checks up to their resolution, which the test then answers.
    void checkUntilResolving() {
        // Stops at the point where the run has asked the service and waits for the answer.
        // ASSERT_TRUE in a helper returns from the helper only, so after a timeout the calling
        // test goes on with a failure already recorded.
        model().checks().runChecks();
        ASSERT_TRUE(harness.settleUntil([&] { return harness.games.resolves.pending() == 1; }));
    }
    void settle() {
        ASSERT_TRUE(harness.settleUntil([&] { return !checks().checksRunning().get(); }));
    }
    void hideScoreboard() {
        // Works on a copy and changes one field, so teams, scores and the stale flag go back as
        // they were.
        Scoreboard hidden = model().content().scoreboard().get();
        hidden.enabled = false;
        model().content().setScoreboard(hidden);
    }
    // Gives nullopt when there is no feedback, so a comparison with an expected severity fails
    // normally and an empty optional is not dereferenced.
    std::optional<Severity> severity() {
        const auto& feedback = checks().checkFeedback().get();
        return feedback ? std::optional(feedback->severity) : std::nullopt;
    }

    // Declared ahead of the harness because members are destroyed in reverse order: the folder
    // outlives the model that writes into it.
    peers::TemporaryFolder folder;
    ModelHarness harness;
};

TEST_F(PreflightChecksTest, ACodeBroadcastPassesAfterItsAssignmentResolvesUnchanged) {
    loaded();
    // Set to true beforehand so that the false expected below proves that starting a run withdraws
    // an earlier confirmation.
    setForTest(checks().preflightConfirmed(), true);
    ASSERT_TRUE(model().content().scoreboard()->enabled);
    checkUntilResolving();
    EXPECT_TRUE(checks().checksRunning().get());
    EXPECT_FALSE(checks().preflightConfirmed().get());
    EXPECT_EQ(harness.games.resolves.argument(), "52817");
    // While the request is open the blocker names the running checks, although the checks have not
    // passed and the confirmation is missing too; the running reason comes first.
    EXPECT_EQ(model().checks().publishBlocker(), "Checks are running\u2026");

    harness.games.resolves.reply(sessionOf());
    settle();
    EXPECT_TRUE(checks().checksPassed().get());
    EXPECT_EQ(checks().checkResult().get(), passedWithScores);
    EXPECT_EQ(severity(), Severity::info);
    EXPECT_TRUE(std::filesystem::is_directory(harness.recordingRoot));
    // By the end of one passing run the harness has recorded two reads for free disk space.
    EXPECT_EQ(harness.readRoots().size(), 2u);
    // A pass alone does not unblock sending: the run cleared the confirmation, so the operator has
    // to give it again.
    EXPECT_EQ(model().checks().publishBlocker(),
              "Confirm the event, picture, sound and sync below.");
}

TEST_F(PreflightChecksTest, AHiddenScoreboardNeverWaitsForScoresAndSaysSoForNFHS) {
    GameSession nfhs = sessionOf();
    // The provider decides the name in the final sentence, which must then say NFHS where the
    // usual one says YouTube.
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    harness.loadCode("52817", nfhs);
    harness.runWithAppliedInputs();
    hideScoreboard();
    // The score is both aged and forgotten, so a run that still looked at it would have no usable
    // score and could not pass.
    harness.main.advance(60s);
    model().scores().forgetLastScore();
    checkUntilResolving();
    // The reply has to carry the same NFHS destination that was loaded; the plain session would
    // count as a changed assignment.
    harness.games.resolves.reply(nfhs);
    settle();
    EXPECT_EQ(checks().checkResult().get(),
              "Inputs, hidden scoreboard, assigned destination and disk space checked. Still "
              "verify headset audio/sync and the viewer picture on NFHS. No video sent.");
}

TEST_F(PreflightChecksTest, AChangeFoundAfterTheResolutionFailsTheChecks) {
    struct Case {
        const char* name;
        std::function<void(ModelHarness&)> duringWait;
        GameSession resolved;
        const char* result;
    };
    GameSession withProduction = sessionOf();
    // The key and destination of the session stay as loaded and a production is added, which shows
    // that this field is part of the comparison as well.
    withProduction.nfhs = NFHSProduction{
        "nfhs",        "rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"), "", "",
        Uuid::random()};
    json otherGame = testing::liveGameRow();
    otherGame["id"] = "0f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
    // The first three rows leave the model alone and vary the reply. The last three reply with the
    // session that was loaded and alter the model during the wait, so they fail only if the run
    // looks at the current state again after the answer.
    const Case cases[] = {
        {"stream key", [](ModelHarness&) {}, withKey("zzzz-yyyy-xxxx"), assignmentChanged},
        {"production", [](ModelHarness&) {}, withProduction, assignmentChanged},
        {"other game", [](ModelHarness&) {}, sessionOf(otherGame), assignmentChanged},
        {"cleared while resolving", clearSession, sessionOf(), assignmentChanged},
        {"camera lost while resolving",
         [](ModelHarness& h) {
             EngineStatus status = h.healthyStatus();
             status.cameraHealthy = false;
             h.report(status);
         },
         sessionOf(), changedDuring},
        // The score ages on the monotonic clock even while the wall clock is set back.
        {"score aged while resolving",
         [](ModelHarness& h) {
             // The two clocks move in opposite directions: an age taken from the wall clock would
             // be negative and look fresh. The monotonic one advances by exactly scoreFreshness,
             // and that limit already counts as too old.
             h.wallClock->set(h.wallClock->now() - std::chrono::hours(1));
             h.main.advance(LiveScoreLoop::scoreFreshness);
         },
         sessionOf(), changedDuring},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and harness, so a cleared session or a lost camera cannot
        // leak into the next one. The folder comes first so that it is destroyed last.
        peers::TemporaryFolder root;
        ModelHarness h;
        h.recordingRoot = root.path();
        h.loadCode("52817");
        h.runWithAppliedInputs();
        h.model().checks().runChecks();
        ASSERT_TRUE(h.settleUntil([&] { return h.games.resolves.pending() == 1; })) << c.name;
        // Must happen between the pending request and its reply. Earlier, the run could be refused
        // before asking; later, it could already have finished.
        c.duringWait(h);
        h.games.resolves.reply(c.resolved);
        ASSERT_TRUE(h.settleUntil([&] { return !h.model().checks().checksRunning().get(); }))
            << c.name;
        EXPECT_EQ(h.model().checks().checkResult().get(), c.result) << c.name;
        EXPECT_FALSE(h.model().checks().checksPassed().get()) << c.name;
        const auto& feedback = h.model().checks().checkFeedback().get();
        ASSERT_TRUE(feedback) << c.name;
        // A changed assignment or input is reported as a warning, whereas a pass is reported as
        // info.
        EXPECT_EQ(feedback->severity, Severity::warning) << c.name;
    }
}

TEST_F(PreflightChecksTest, AFailedResolutionShowsItsOwnSentenceOrTheFallback) {
    loaded();
    checkUntilResolving();
    // The message of a QuelvoError is meant for the operator and is shown word for word.
    harness.games.resolves.fail(QuelvoError("No unique game found for that code."));
    settle();
    EXPECT_EQ(checks().checkResult().get(), "No unique game found for that code.");

    checkUntilResolving();
    // Any other exception may carry technical text, here a network address, so the fixed fallback
    // sentence takes its place. This second run on the same model also shows that a failure does
    // not prevent a new attempt.
    harness.games.resolves.fail(std::runtime_error("connect to 10.0.0.1 failed"));
    settle();
    EXPECT_EQ(checks().checkResult().get(), "Checks failed. Confirm network and recording disk.");
    EXPECT_FALSE(checks().checksPassed().get());
}

TEST_F(PreflightChecksTest, WhatFailsBeforeTheWaitNeverAsksTheService) {
    struct Case {
        const char* name;
        std::function<void(ModelHarness&)> arrange;
        const char* result;
    };
    // The space row sits exactly on the limit: 10,000,000,000 bytes free is refused because more
    // than 10 GB is required. The inputs row selects a camera without applying it, and the scores
    // row ages the score by exactly scoreFreshness.
    const Case cases[] = {
        {"space", [](ModelHarness& h) { h.freeBytes = 10'000'000'000; },
         "Recording disk: 10 GB available. Free more than 10 GB before recording. Open Storage "
         "to review saved broadcasts."},
        {"inputs", [](ModelHarness& h) { h.model().inputs().setVideoID("cam-unapplied"); },
         "Apply inputs and verify camera + board input; show PiP only when its camera is ready."},
        {"scores", [](ModelHarness& h) { h.main.advance(LiveScoreLoop::scoreFreshness); },
         staleScores},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.loadCode("52817");
        h.runWithAppliedInputs();
        c.arrange(h);
        h.model().checks().runChecks();
        ASSERT_TRUE(h.settleUntil([&] { return !h.model().checks().checksRunning().get(); }))
            << c.name;
        EXPECT_EQ(h.model().checks().checkResult().get(), c.result) << c.name;
        // Nothing in this loop answers a request, so one that had been made would still be pending
        // here.
        EXPECT_EQ(h.games.resolves.pending(), 0u) << c.name;
    }
}

TEST_F(PreflightChecksTest, ASecondRunWhileOneRunsOrWhileSendingStartsNothing) {
    loaded();
    checkUntilResolving();
    model().checks().runChecks();
    // Gives a wrongly started second run the chance to reach the service before the requests are
    // counted.
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.games.resolves.arguments.size(), 2u);  // the load's and this run's
    harness.games.resolves.reply(sessionOf());
    settle();

    PublisherStatus sending;
    sending.state = "sending";
    harness.reportPublisher(sending);
    // Takes back the pass from the first run, so that the sending publisher is what keeps the new
    // run from starting and not an earlier success.
    setForTest(checks().checksPassed(), false);
    model().checks().runChecks();
    harness.main.runUntilIdle();
    EXPECT_FALSE(checks().checksRunning().get());
    // Still the two requests from before, so the call during sending did not reach the service.
    EXPECT_EQ(harness.games.resolves.arguments.size(), 2u);
}

TEST_F(PreflightChecksTest, LocalOnlyBroadcastsAreNeverCheckedAndSayWhy) {
    model().broadcast().setGameCode("00000");
    model().loading().loadGame();
    // Planted so that the false below shows that a refused run also removes an earlier pass.
    setForTest(checks().checksPassed(), true);
    model().checks().runChecks();
    // Read straight after the call without settling, because the refusal is decided within
    // runChecks itself.
    EXPECT_EQ(checks().checkResult().get(),
              "Local preview and recording only. YouTube is disabled.");
    EXPECT_FALSE(checks().checksPassed().get());
    EXPECT_EQ(severity(), Severity::info);

    // A scoring rehearsal is refused too, but with a warning, while the local-only game code gets
    // plain information. It needs its own harness because the broadcast above is already loaded.
    ModelHarness rehearsal;
    rehearsal.model().broadcast().selectScoringRehearsal();
    rehearsal.model().checks().runChecks();
    const auto& feedback = rehearsal.model().checks().checkFeedback().get();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->severity, Severity::warning);
}

TEST_F(PreflightChecksTest, AnAdHocBroadcastChecksInputsAndDiskButNeverScores) {
    model().loading().createAdHoc(youtubeAdHoc());
    // The first run comes before any inputs are applied and is refused at once, with wording for
    // ad-hoc setups that mentions no scores.
    model().checks().runChecks();
    EXPECT_EQ(checks().checkResult().get(),
              "Apply inputs and verify camera + audio before running checks.");

    harness.runWithAppliedInputs();
    Scoreboard shown = model().content().scoreboard().get();
    // A visible, stale scoreboard would hold up a broadcast with live scores. The pass below shows
    // that an ad-hoc one ignores it.
    shown.enabled = true;
    shown.stale = true;
    model().content().setScoreboard(shown);
    model().checks().runChecks();
    // No resolve reply is given here, so the run has to finish without the service.
    settle();
    EXPECT_TRUE(checks().checksPassed().get());
    EXPECT_EQ(checks().checkResult().get(),
              "Inputs and disk checked. YouTube key/channel/event are NOT verified. Confirm the "
              "key belongs to the intended event in YouTube Studio, then check the box. No video "
              "sent.");
    EXPECT_TRUE(std::filesystem::is_directory(harness.recordingRoot));
    // The run does not confirm anything itself; after this call nothing blocks sending, even with
    // the stale scoreboard still showing.
    model().checklist().confirmReadiness(false);
    EXPECT_EQ(model().checks().publishBlocker(), std::nullopt);
}

TEST_F(PreflightChecksTest, AnAdHocDiskFailureShowsTheSpaceSentenceOrTheFallback) {
    // Puts a regular file where the parent folder of the recording root belongs, so the root
    // cannot be created. The unnamed stream is destroyed at the end of the statement, which writes
    // and closes the file before the run starts.
    std::ofstream(harness.recordingRoot.parent_path()) << "a file where a folder goes";
    model().loading().createAdHoc(youtubeAdHoc());
    harness.runWithAppliedInputs();
    model().checks().runChecks();
    settle();
    EXPECT_EQ(checks().checkResult().get(), "Checks failed. Verify the recording disk.");
    EXPECT_FALSE(checks().checksPassed().get());

    peers::TemporaryFolder root;
    ModelHarness unreadable;
    // This root is usable, so the unknown free space is the only thing wrong. The run then shows
    // the specific space sentence, whereas the folder failure above ends in the fallback.
    unreadable.recordingRoot = root.path();
    unreadable.freeBytes = std::nullopt;
    unreadable.model().loading().createAdHoc(youtubeAdHoc());
    unreadable.runWithAppliedInputs();
    unreadable.model().checks().runChecks();
    ASSERT_TRUE(
        unreadable.settleUntil([&] { return !unreadable.model().checks().checksRunning().get(); }));
    EXPECT_EQ(unreadable.model().checks().checkResult().get(),
              "Recording disk space could not be checked. Open Storage and refresh before "
              "recording.");
}

TEST_F(PreflightChecksTest, TheScoreboardIsReadyWhenHiddenOrFreshOnTheMonotonicClock) {
    loaded();
    // This local name hides the fixture's checks() method for the rest of the test.
    PreflightChecks& checks = model().checks();
    EXPECT_TRUE(checks.scoreboardReadyForBroadcast());
    // One nanosecond short of the limit is still fresh; the single nanosecond added further down
    // reaches the limit and makes the score stale. Readiness therefore requires an age strictly
    // below scoreFreshness.
    harness.main.advance(LiveScoreLoop::scoreFreshness - 1ns);
    EXPECT_TRUE(checks.scoreboardReadyForBroadcast());
    // Setting the wall clock back does not make an old score young.
    harness.wallClock->set(harness.wallClock->now() - std::chrono::hours(2));
    harness.main.advance(1ns);
    EXPECT_FALSE(checks.scoreboardReadyForBroadcast());
    EXPECT_EQ(checks.publishBlocker(), staleScores);

    hideScoreboard();
    // The score is still too old at this point; hiding the scoreboard is enough to make it ready.
    EXPECT_TRUE(checks.scoreboardReadyForBroadcast());

    Scoreboard stale = model().content().scoreboard().get();
    stale.enabled = true;
    stale.stale = true;
    model().content().setScoreboard(stale);
    // Restarts the age of the score, so the stale flag alone is what makes the result false.
    model().scores().markScoreApplied();
    EXPECT_FALSE(checks.scoreboardReadyForBroadcast());

    stale.stale = false;
    model().content().setScoreboard(stale);
    // Now the flag is clear but there is no last score. A visible scoreboard thus needs all three:
    // no stale flag, a score that was applied, and an age below the limit.
    model().scores().forgetLastScore();
    EXPECT_FALSE(checks.scoreboardReadyForBroadcast());
}

// Builds an approved status with both automatic switches known to be off. An optional left empty
// means the setting is unknown, which is different from false.
YouTubeControlState youtubeState(const char* state, std::optional<bool> autoStart = false,
                                 std::optional<bool> autoStop = false) {
    return YouTubeControlState{
        .approved = true, .state = state, .autoStart = autoStart, .autoStop = autoStop};
}

// A broadcast of the harness's mode that nothing blocks but what a test then sets.
void makeReady(ModelHarness& h) {
    // The relay branch cannot use makeReadyToSend, so it loads a relay session, applies inputs and
    // marks the checks as passed directly, without running them. It reads relayTestMode, which
    // therefore has to be set before this call.
    if (!h.relayTestMode) return h.makeReadyToSend();
    h.model().broadcast().loadRelayTest(
        RelayResolvedSession{Uuid::random(), "40619", "Relay", "input-1"});
    h.runWithAppliedInputs();
    setForTest(h.model().checks().checksPassed(), true);
    h.model().checklist().confirmReadiness(false);
}

// The same step as the fixture's method, for the blocker test, which has no fixture and builds a
// new harness per row.
void hideScoreboard(ModelHarness& h) {
    Scoreboard hidden = h.model().content().scoreboard().get();
    hidden.enabled = false;
    h.model().content().setScoreboard(hidden);
}

// Each row's condition is set on a broadcast that nothing blocks, so every earlier row is clear.
TEST(PublishBlockerTest, EachRowNamesItsReasonWhenAloneAndTheTableEndsInNone) {
    // A row is applied in two stages: before shapes the environment the model is built from, and
    // set changes the model once it is ready.
    struct Row {
        const char* text;
        std::function<void(ModelHarness&)> before;  // ahead of the model's construction
        std::function<void(ModelHarness&)> set;
    };
    const auto nothing = [](ModelHarness&) {};
    // Starts from a healthy status and lets the caller change it, so the reported status is wrong
    // in that one respect only.
    const auto status = [](ModelHarness& h, auto change) {
        EngineStatus changed = h.healthyStatus();
        change(changed);
        h.report(changed);
    };
    const Row rows[] = {
        {"UI preview only. Use the regular Quelvo app to broadcast.",
         [](ModelHarness& h) {
             h.info = InfoDictionary(json{{"QuelvoLayoutPreviewOnly", true}});
         },
         nothing},
        {"Scoring rehearsal · local recording only. No streaming destination.", nothing,
         [](ModelHarness& h) { h.model().broadcast().selectScoringRehearsal(); }},
        {"Sample game · local preview and recording only. No YouTube destination.", nothing,
         [](ModelHarness& h) { h.model().broadcast().loadAdHoc(AdHocBroadcast::demo()); }},
        {"Local rehearsal · no streaming destination.", nothing,
         [](ModelHarness& h) {
             // A local-only setup made by hand gets a different sentence from the demo setup in
             // the row above, although neither has a destination.
             AdHocBroadcast::Setup setup = scrimmage();
             setup.localOnly = true;
             h.model().broadcast().loadAdHoc(AdHocBroadcast(setup));
         }},
        {"Relay configuration unavailable.",
         [](ModelHarness& h) {
             // Both flags are needed for this reason. A later row sets relayTestMode alone, gets
             // past this point and is stopped by the camera and microphone requirement.
             h.relayTestMode = true;
             h.relayConfigurationInvalid = true;
         },
         nothing},
        {"Wait for the game to load.", nothing,
         [](ModelHarness& h) { h.model().loading().setGameLoading(true); }},
        {"Choose New Broadcast to load a game code or create an ad-hoc setup.", nothing,
         clearSession},
        {"Choose New Broadcast to load a game code.",
         [](ModelHarness& h) {
             // The session is cleared just as in the previous row, but with ad-hoc setups switched
             // off the sentence no longer offers to create one.
             h.info = InfoDictionary(json{{"QuelvoAdHocEnabled", false}});
         },
         clearSession},
        {"This broadcast has ended. Save & finish, then create a new broadcast.", nothing,
         [](ModelHarness& h) { h.model().youtube().confirmEnded(); }},
        {"This provider event has ended. Prepare a new broadcast before sending.", nothing,
         // Accepting the state would confirm the end itself, the row above.
         [](ModelHarness& h) {
             setForTest(h.model().youtube().youtubeState(), youtubeState("complete"));
         }},
        {"Output is already active.", nothing,
         [](ModelHarness& h) {
             // A publisher that is still connecting already counts as active output.
             PublisherStatus connecting;
             connecting.state = "connecting";
             h.reportPublisher(connecting);
         }},
        {"Starting output…", nothing,
         [](ModelHarness& h) { setForTest(h.model().output().outputStarting(), true); }},
        {"Wait for the recording to finish saving.", nothing,
         [status](ModelHarness& h) { status(h, [](EngineStatus& s) { s.finalizing = true; }); }},
        {"Select your sources, then Start Program.", nothing,
         [status](ModelHarness& h) { status(h, [](EngineStatus& s) { s.running = false; }); }},
        {"Source selections changed. Click Apply Inputs.", nothing,
         [](ModelHarness& h) { h.model().inputs().setAudioID("another-mic"); }},
        {"Camera has no signal. Check its connection.", nothing,
         [status](ModelHarness& h) {
             status(h, [](EngineStatus& s) { s.cameraHealthy = false; });
         }},
        {"Audio has no samples. Check the board connection.", nothing,
         [status](ModelHarness& h) { status(h, [](EngineStatus& s) { s.audioHealthy = false; }); }},
        {"Apply the PiP camera or turn PiP off.", nothing,
         [status](ModelHarness& h) {
             // The second camera is selected and applied first, so that no unapplied selection is
             // left to give the source selection reason. Then PiP is shown, and last its slot is
             // reported unhealthy while the main camera stays healthy.
             h.model().inputs().setSecondaryVideoID("cam-2");
             h.runWithAppliedInputs();
             h.model().inputs().setPiPVisible(true);
             status(h, [](EngineStatus& s) { s.signal(CameraSlot::two).healthy = false; });
         }},
        {"Relay testing requires a camera and microphone, with test tone off.",
         [](ModelHarness& h) { h.relayTestMode = true; }, nothing},
        {staleScores, nothing,
         [](ModelHarness& h) { h.main.advance(LiveScoreLoop::scoreFreshness); }},
        {"Checks are running…", nothing,
         [](ModelHarness& h) { setForTest(h.model().checks().checksRunning(), true); }},
        {"Run Checks and resolve any issues below.", nothing,
         [](ModelHarness& h) { setForTest(h.model().checks().checksPassed(), false); }},
        {"Confirm the event, picture, sound and sync below.", nothing,
         [](ModelHarness& h) { setForTest(h.model().checks().preflightConfirmed(), false); }},
        // Readiness taken with a manual ending, which an approval that came and went voided.
        {"Connect YouTube ending or explicitly choose to end manually in Confirm readiness.",
         [](ModelHarness& h) { h.youtube->schoolEnds = true; },
         [](ModelHarness& h) {
             // The ending choice is withdrawn after readiness was confirmed, so the confirmation
             // still stands and the missing ending is the reason that remains.
             h.model().checklist().confirmReadiness(true);
             h.model().youtube().chooseEnding(false);
         }},
        {"Approve YouTube control, then Check Status before sending.",
         [](ModelHarness& h) { h.youtube->supports = true; }, nothing},
        {"Approve YouTube control, then Check Status before sending.",
         [](ModelHarness& h) { h.youtube->supports = true; },
         [](ModelHarness& h) {
             // Accepting an approved state first records a fresh reading; overwriting the value
             // afterwards removes the approval alone. The row before covers the case where no
             // status was accepted at all.
             h.model().youtube().acceptYouTubeState(youtubeState("ready"));
             setForTest(
                 h.model().youtube().youtubeState(),
                 YouTubeControlState{
                     .approved = false, .state = "ready", .autoStart = false, .autoStop = false});
         }},
        // A status read 30 s ago is stale, whatever the wall clock says.
        {"Approve YouTube control, then Check Status before sending.",
         [](ModelHarness& h) { h.youtube->supports = true; },
         [](ModelHarness& h) {
             // Ages the accepted status by exactly YouTubeControl::freshness, which is already too
             // old; the unblocked case at the end stays 1 ns below it.
             h.model().youtube().acceptYouTubeState(youtubeState("ready"));
             h.wallClock->set(h.wallClock->now() - std::chrono::hours(1));
             h.main.advance(YouTubeControl::freshness);
         }},
        {"YouTube event is not ready for explicit control. Check Status.",
         [](ModelHarness& h) { h.youtube->supports = true; },
         [](ModelHarness& h) {
             // Automatic start is on, so the event could go live without the explicit command, and
             // it is not accepted as ready.
             h.model().youtube().acceptYouTubeState(youtubeState("ready", true));
         }},
        {"YouTube event is not ready for explicit control. Check Status.",
         [](ModelHarness& h) { h.youtube->supports = true; },
         [](ModelHarness& h) {
             // An unknown automatic stop blocks just as automatic start does: both settings must
             // be known to be off.
             h.model().youtube().acceptYouTubeState(youtubeState("ready", false, std::nullopt));
         }},
        {"YouTube event is not ready for explicit control. Check Status.",
         [](ModelHarness& h) { h.youtube->supports = true; },
         [](ModelHarness& h) { h.model().youtube().acceptYouTubeState(youtubeState("created")); }},
    };
    for (const Row& row : rows) {
        ModelHarness h;
        // The order matters: before has to run ahead of makeReady, which makes the first call for
        // the model, and set comes last so that getting ready cannot undo the row's condition.
        row.before(h);
        makeReady(h);
        // The scoreboard stays fresh only until the row's own clock moves it.
        if (std::string(row.text) != staleScores) hideScoreboard(h);
        row.set(h);
        EXPECT_EQ(h.model().checks().publishBlocker(), row.text) << row.text;
    }

    // The counterpart to the rows: YouTube control is supported, approved, has both switches off
    // and was read 1 ns within the limit, so no reason is left.
    ModelHarness clear;
    clear.youtube->supports = true;
    clear.makeReadyToSend();
    hideScoreboard(clear);
    setForTest(clear.model().program().archiveWasStarted(), true);
    // The state "testing" is accepted here, while "created" with the same switches is blocked in
    // the table.
    clear.model().youtube().acceptYouTubeState(youtubeState("testing"));
    clear.main.advance(YouTubeControl::freshness - 1ns);
    EXPECT_EQ(clear.model().checks().publishBlocker(), std::nullopt);
    // With the archive marked as started and nothing blocking, the checklist is expected to offer
    // sending as the next step.
    EXPECT_EQ(clear.model().checklist().nextAction(), NextAction::startSending);
}

}  // namespace
}  // namespace quelvo::model_test
