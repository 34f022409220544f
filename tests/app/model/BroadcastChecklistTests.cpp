/*
 * Builds broadcast snapshots by hand and checks the four answers drawn from them: a phase number,
 * a status text, whether the viewer can be opened, and the next action. The first four tests are
 * tables in which a row starts from a default snapshot, sets a few fields and names the expected
 * answer. Phase, status and action follow ordered rules, so many rows also set fields that a lower
 * rule would act on, and a changed order shows as a failure. The last three tests take the
 * snapshot from a running model and check that changes in the model reach it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModelHarness.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo::model_test {
namespace {

using Snapshot = BroadcastChecklist::Snapshot;
using Arrange = std::function<void(Snapshot&)>;

// Starts from the defaults, so a row states only what differs from them. Rows that leave
// publisherState alone rely on its default counting as idle; another default would push "local
// test not started" from phase 1 to 2.
Snapshot snapshot(const Arrange& arrange) {
    Snapshot s;
    arrange(s);
    return s;
}

// Approval defaults to true, so the rows about a missing approval are the ones that pass false.
YouTubeControlState youtubeIn(const char* state, bool approved = true) {
    return {.approved = approved, .state = std::string(state)};
}

void loaded(Snapshot& s) {
    s.loaded = true;
}

// The smallest snapshot that is ready to send. The rows on checks and readiness call it and then
// take one flag back, which proves that flag is needed on its own.
void ready(Snapshot& s) {
    s.loaded = true;
    s.checksPassed = true;
    s.preflightConfirmed = true;
}

// Phase 0 means nothing is loaded, 1 that something is still owed, 2 that sending is possible or
// under way, and 3 that the broadcast or test has ended.
TEST(BroadcastChecklistPhase, TheFirstRuleThatHoldsDecides) {
    struct Case {
        const char* name;
        Arrange arrange;
        int phase;
    };
    const Case cases[] = {
        {"nothing loaded, even while sending",
         [](Snapshot& s) {
             // Both fields would decide the phase of a loaded snapshot, as 2 and 3. Leaving loaded
             // unset shows that it is asked first.
             s.publisherState = "sending";
             s.youtubeEndConfirmed = true;
         },
         0},
        {"the end confirmed outranks sending",
         [](Snapshot& s) {
             loaded(s);
             s.youtubeEndConfirmed = true;
             s.publisherState = "sending";
         },
         3},
        {"any publisher state but idle is live",
         [](Snapshot& s) {
             loaded(s);
             s.publisherState = "reconnecting";
         },
         2},
        {"idle is compared exactly",
         [](Snapshot& s) {
             // With the capital letter the text no longer equals "idle", so it counts as live. A
             // comparison that ignored case would fall through to the unpassed checks and give 1.
             loaded(s);
             s.publisherState = "Idle";
         },
         2},
        {"stays live after sending stopped",
         [](Snapshot& s) {
             // The publisher is back at its idle default and no check has passed, so
             // broadcastWasStarted alone keeps the phase from dropping to 1.
             loaded(s);
             s.broadcastWasStarted = true;
         },
         2},
        {"local test recorded and stopped, program still running",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             // An archive that was started while nothing records now means the test is over. This
             // must be decided before engineRunning, which alone would give 2.
             s.archiveWasStarted = true;
             s.engineRunning = true;
         },
         3},
        {"local test recording",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             s.archiveWasStarted = true;
             // Differs from the stopped test in that recording goes on, which holds the phase at 2
             // although the archive was started.
             s.engineRecording = true;
         },
         2},
        {"local test recording without the program",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             s.engineRecording = true;
         },
         2},
        {"local test with the program running",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             s.engineRunning = true;
         },
         2},
        {"local test not started",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
         },
         1},
        {"checks not passed",
         [](Snapshot& s) {
             ready(s);
             s.checksPassed = false;
         },
         1},
        {"readiness not confirmed",
         [](Snapshot& s) {
             ready(s);
             s.preflightConfirmed = false;
         },
         1},
        {"the school's ending choice still owed",
         [](Snapshot& s) {
             ready(s);
             s.needsSchoolEndingChoice = true;
         },
         1},
        {"ready to send", ready, 2},
    };
    for (const Case& c : cases) {
        // The row name is printed on failure, and EXPECT rather than ASSERT lets the remaining
        // rows run.
        EXPECT_EQ(BroadcastChecklist::phase(snapshot(c.arrange)), c.phase) << c.name;
    }
}

TEST(BroadcastChecklistStatus, TheFirstRuleThatHoldsNamesTheState) {
    struct Case {
        const char* name;
        Arrange arrange;
        const char* status;
    };
    const Case cases[] = {
        {"ended outranks everything",
         [](Snapshot& s) {
             // The snapshot is not even loaded, and localOnly with finished would otherwise read
             // "TEST SAVED".
             s.youtubeEndConfirmed = true;
             s.localOnly = true;
             s.finished = true;
         },
         "ENDED"},
        {"local test saved",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             s.finished = true;
             // Set to show that a finished test is named before the kind of test, which would give
             // "LOCAL TEST".
             s.scoringRehearsalSelected = true;
         },
         "TEST SAVED"},
        {"scoring rehearsal",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             s.scoringRehearsalSelected = true;
         },
         "LOCAL TEST"},
        {"offline sample",
         [](Snapshot& s) {
             loaded(s);
             s.localOnly = true;
             // A local test keeps its own label even with a publisher state that would otherwise
             // read "SENDING".
             s.publisherState = "sending";
         },
         "OFFLINE TEST"},
        {"paused",
         [](Snapshot& s) {
             loaded(s);
             // The fields below are the full set for "ON AIR", so the pause has to be asked first.
             s.sendingPaused = true;
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("live");
             s.youtubeFresh = true;
         },
         "PAUSED"},
        {"on air, even while idle",
         [](Snapshot& s) {
             loaded(s);
             // The publisher state stays idle: "ON AIR" rests on YouTube being verified, approved,
             // live and fresh, not on what is being sent.
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("live");
             s.youtubeFresh = true;
         },
         "ON AIR"},
        {"live but not approved",
         [](Snapshot& s) {
             loaded(s);
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("live", false);
             s.youtubeFresh = true;
             s.publisherState = "sending";
         },
         "PREPARING"},
        {"live but stale",
         [](Snapshot& s) {
             loaded(s);
             s.verifiedLifecycle = true;
             // youtubeFresh stays false, so "live" is an old answer. While something is being
             // sent, that asks for a check instead of claiming to be on air.
             s.youtubeState = youtubeIn("live");
             s.publisherState = "sending";
         },
         "CHECK STATUS"},
        {"verified, idle, stale",
         [](Snapshot& s) {
             loaded(s);
             // Equally stale, but with nothing being sent there is no status to check, and the
             // loaded broadcast reads "READY".
             s.verifiedLifecycle = true;
         },
         "READY"},
        {"relay test sending",
         [](Snapshot& s) {
             loaded(s);
             // Relay mode is asked before the general sending rule, which would give "SENDING" for
             // the same publisher state.
             s.relayMode = true;
             s.publisherState = "starting";
         },
         "TO RELAY"},
        {"sending without YouTube control",
         [](Snapshot& s) {
             loaded(s);
             s.publisherState = "reconnecting";
         },
         "SENDING"},
        {"loaded", loaded, "READY"},
        {"nothing", [](Snapshot&) {}, "SETUP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BroadcastChecklist::status(snapshot(c.arrange)), c.status) << c.name;
    }
}

TEST(BroadcastChecklistViewer, OpensOnlyWhileSendingAndOnAirWhereYouTubeIsVerified) {
    struct Case {
        const char* name;
        Arrange arrange;
        bool available;
    };
    // The publisher state must be exactly "sending" here, so "reconnecting" closes the viewer
    // although it counts as live for the phase. No row sets loaded, which therefore plays no part
    // in the rows that expect true.
    const Case cases[] = {
        {"sending without lifecycle", [](Snapshot& s) { s.publisherState = "sending"; }, true},
        {"reconnecting", [](Snapshot& s) { s.publisherState = "reconnecting"; }, false},
        {"idle", [](Snapshot&) {}, false},
        {"verified and on air",
         [](Snapshot& s) {
             s.publisherState = "sending";
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("live");
             s.youtubeFresh = true;
         },
         true},
        {"verified, live but stale",
         [](Snapshot& s) {
             s.publisherState = "sending";
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("live");
         },
         false},
        {"verified, fresh but testing",
         [](Snapshot& s) {
             s.publisherState = "sending";
             s.verifiedLifecycle = true;
             s.youtubeState = youtubeIn("testing");
             s.youtubeFresh = true;
         },
         false},
        {"verified without state",
         [](Snapshot& s) {
             s.publisherState = "sending";
             s.verifiedLifecycle = true;
             // Freshness without a YouTube state proves nothing, so the missing state must be
             // handled and not read.
             s.youtubeFresh = true;
         },
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BroadcastChecklist::viewerAvailable(snapshot(c.arrange)), c.available) << c.name;
    }
}

// nextAction is the model's own proposal; the rules replace it in some situations and otherwise
// pass it through.
TEST(BroadcastChecklistAction, AdjustsTheModelsNextStepByTheFirstRuleThatHolds) {
    struct Case {
        const char* name;
        Arrange arrange;
        NextAction action;
    };
    const Case cases[] = {
        {"busy outranks the end",
         [](Snapshot& s) {
             loaded(s);
             // Without busy the same snapshot would give reviewFiles, as the next row shows.
             s.busy = true;
             s.youtubeEndConfirmed = true;
             s.finished = true;
         },
         NextAction::reviewSettings},
        {"ended and finished",
         [](Snapshot& s) {
             loaded(s);
             s.youtubeEndConfirmed = true;
             s.finished = true;
             s.unappliedInputs = true;
         },
         NextAction::reviewFiles},
        {"ended, still running",
         [](Snapshot& s) {
             loaded(s);
             s.youtubeEndConfirmed = true;
             // The model already proposes reviewFiles, but finished is not set, so saving has to
             // come first.
             s.nextAction = NextAction::reviewFiles;
         },
         NextAction::saveAndFinish},
        {"unapplied inputs",
         [](Snapshot& s) {
             loaded(s);
             s.unappliedInputs = true;
             // Together with the sending state and no approval this would give connectYouTube;
             // applying the inputs goes first.
             s.supportsYouTubeControl = true;
             s.publisherState = "sending";
         },
         NextAction::selectInputs},
        {"unapplied inputs count only when loaded",
         [](Snapshot& s) {
             s.unappliedInputs = true;
             s.nextAction = NextAction::newBroadcast;
         },
         NextAction::newBroadcast},
        {"sending without approval",
         [](Snapshot& s) {
             loaded(s);
             s.supportsYouTubeControl = true;
             s.publisherState = "starting";
             // The state is present but not approved, so the model's startYouTube is replaced by
             // the connection it depends on.
             s.youtubeState = youtubeIn("ready", false);
             s.nextAction = NextAction::startYouTube;
         },
         NextAction::connectYouTube},
        {"the school ends it, no connect",
         [](Snapshot& s) {
             loaded(s);
             s.supportsYouTubeControl = true;
             // No approval is present here either, yet the school's control of the ending lifts
             // the demand to connect.
             s.schoolYouTubeEndControl = true;
             s.publisherState = "sending";
             s.nextAction = NextAction::openViewer;
         },
         NextAction::openViewer},
        {"approved passes to the model's step",
         [](Snapshot& s) {
             loaded(s);
             s.supportsYouTubeControl = true;
             s.publisherState = "sending";
             s.youtubeState = youtubeIn("ready");
             s.nextAction = NextAction::startYouTube;
         },
         NextAction::startYouTube},
        {"waiting while the viewer can be opened",
         [](Snapshot& s) {
             loaded(s);
             s.publisherState = "sending";
             // reviewSettings doubles as the waiting step. While the viewer is available it is
             // turned into openViewer; when it is not, as in the next row, it stays.
             s.nextAction = NextAction::reviewSettings;
         },
         NextAction::openViewer},
        {"waiting while the viewer cannot be opened",
         [](Snapshot& s) {
             loaded(s);
             s.publisherState = "reconnecting";
             s.nextAction = NextAction::reviewSettings;
         },
         NextAction::reviewSettings},
        {"anything else unchanged",
         [](Snapshot& s) {
             loaded(s);
             s.nextAction = NextAction::runChecks;
         },
         NextAction::runChecks},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BroadcastChecklist::action(snapshot(c.arrange)), c.action) << c.name;
    }
}

TEST(BroadcastChecklistModel, OnAirTurnsToCheckStatusWhenTheYouTubeStateGoesStale) {
    ModelHarness h;
    h.youtube->supports = true;
    h.makeReadyToSend();
    h.reportPublisher(PublisherStatus{.state = "sending"});
    h.model().youtube().acceptYouTubeState(youtubeIn("live"));
    // The later change to stale means nothing unless the broadcast was on air first, so this stops
    // the test.
    ASSERT_EQ(BroadcastChecklist::status(h.model().checklist().snapshot()), "ON AIR");
    EXPECT_TRUE(BroadcastChecklist::viewerAvailable(h.model().checklist().snapshot()));
    bool told = false;
    // The status is worked out inside the notification, so a listener must already find the stale
    // answer when it is told, not some time later.
    h.model().youtube().youtubeCheckedAt().changed().connect([&] {
        told = BroadcastChecklist::status(h.model().checklist().snapshot()) == "CHECK STATUS";
    });
    // Advances by exactly the freshness limit: an answer of that age already counts as stale.
    h.main.advance(YouTubeControl::freshness);
    EXPECT_TRUE(told);
    EXPECT_FALSE(BroadcastChecklist::viewerAvailable(h.model().checklist().snapshot()));
}

TEST(BroadcastChecklistModel, NothingLoadedOffersANewBroadcastUnlessBusy) {
    ModelHarness h;
    EXPECT_EQ(BroadcastChecklist::phase(h.model().checklist().snapshot()), 0);
    EXPECT_EQ(BroadcastChecklist::status(h.model().checklist().snapshot()), "SETUP");
    EXPECT_FALSE(h.model().checks().checklistFinished());
    EXPECT_EQ(BroadcastChecklist::action(h.model().checklist().snapshot()),
              NextAction::newBroadcast);
    // Loading a game makes the snapshot busy, which outranks the offer of a new broadcast while
    // still nothing is loaded.
    h.model().loading().setGameLoading(true);
    EXPECT_EQ(BroadcastChecklist::action(h.model().checklist().snapshot()),
              NextAction::reviewSettings);
}

TEST(BroadcastChecklistModel, ChangedInputsOnARunningProgramAskToApplyThem) {
    ModelHarness h;
    h.makeReadyToSend();
    // Rules out that selectInputs was already asked for before the input changed.
    ASSERT_NE(BroadcastChecklist::action(h.model().checklist().snapshot()),
              NextAction::selectInputs);
    h.model().inputs().setAmbientID("ambient-2");
    EXPECT_EQ(BroadcastChecklist::action(h.model().checklist().snapshot()),
              NextAction::selectInputs);
}

}  // namespace
}  // namespace quelvo::model_test
