#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/DesktopOpening.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo::model_test {
namespace {

using Action = NextAction;

// The watch address and stream key appear again as literals in the tests on opening the page and
// on printing, so they must change together. The parse result is dereferenced unchecked, which
// requires the address to stay one that Url::parse accepts.
GameSession youtubeGame() {
    return {
        LiveGame{}, std::nullopt,
        PublishDestination::validated("rtmp://a.rtmp.youtube.com/live2", Secret("abcd-efgh-ijkl"),
                                      false, BroadcastProvider::youtube),
        *Url::parse("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), std::nullopt};
}

// GoogleTest constructs the fixture anew for each test, so each one starts with its own harness
// and model. The accessors return references into that harness and must not outlive it.
class BroadcastLifecycleTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    ProgramControl& program() { return model().program(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    InputSettings& inputs() { return model().inputs(); }
    // The notice of the part under test unless another source is named.
    std::optional<std::string> notice(NoticeSource source = NoticeSource::program) {
        // Empty when the source has nothing to say, which is how tests tell a silent refusal or a
        // success from a refusal with words.
        return notices().of(source);
    }

    ModelHarness harness;
};

// Most rows break the expected rule together with later ones, so the single notice that appears
// proves which rule is asked first: update, busy, duplicate cameras, moved cameras, then equal
// audio devices.
TEST_F(BroadcastLifecycleTest, ConnectRefusesInTheOrderOfItsRules) {
    struct Case {
        const char* name;
        std::function<void(ModelHarness&)> arrange;
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {"update before all",
         [](ModelHarness& h) {
             // Three rules are broken here: the update session, the busy flag, and cam-1 in slots
             // one and two. Only the update notice may come out.
             h.model().broadcast().setUpdateSessionActive(true);
             setForTest(h.model().program().busy(), true);
             h.model().inputs().setSecondaryVideoID("cam-1");
             h.model().inputs().setVideoID("cam-1");
         },
         "Finish or dismiss the update before starting the program."},
        {"busy says nothing, even with equal devices",
         [](ModelHarness& h) {
             // Running checks count as busy for connect, even though the program's own busy flag
             // is still false. The equal cameras would otherwise produce a notice, so silence
             // shows that busy is asked earlier.
             setForTest(h.model().checks().checksRunning(), true);
             h.model().inputs().setVideoID("cam-1");
             h.model().inputs().setThirdVideoID("cam-1");
         },
         std::nullopt},
        {"slot one and three share a device",
         [](ModelHarness& h) {
             h.model().inputs().setVideoID("cam-1");
             h.model().inputs().setThirdVideoID("cam-1");
             // The equal audio devices are a second fault, which must stay unmentioned while two
             // camera slots share a device.
             h.model().inputs().setAudioID("mic");
             h.model().inputs().setAmbientID("mic");
         },
         "Choose a different device for each camera slot."},
        {"an applied device moves to another slot while running",
         [](ModelHarness& h) {
             h.model().inputs().setVideoID("cam-1");
             h.runWithAppliedInputs();
             // After cam-1 was applied in slot one, cam-2 takes that slot and cam-1 goes to slot
             // two. No two slots are equal, so the duplicate rule passes and the move rule has to
             // catch it. The shared microphone is again a later fault.
             h.model().inputs().setVideoID("cam-2");
             h.model().inputs().setSecondaryVideoID("cam-1");
             h.model().inputs().setAudioID("mic");
             h.model().inputs().setAmbientID("mic");
         },
         "Stop the program before moving devices between camera slots. Use camera buttons for "
         "live cuts."},
        {"ambient equals commentary",
         [](ModelHarness& h) {
             h.model().inputs().setVideoID("cam-1");
             h.model().inputs().setAudioID("mic");
             h.model().inputs().setAmbientID("mic");
         },
         "Choose different devices for Ambient and Commentator 1."},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        c.arrange(h);
        // The first row sets busy before connecting, so a refusal is held to leaving the flag as
        // it was, not to clearing it.
        const bool wasBusy = h.model().program().busy().get();
        h.model().program().connect();
        // Draining the queue first makes sure that a start posted by mistake would have reached
        // the engine before the list is checked.
        h.main.runUntilIdle();
        EXPECT_EQ(h.model().notices().of(NoticeSource::program), c.notice) << c.name;
        EXPECT_TRUE(h.engine->starts.empty()) << c.name;
        EXPECT_EQ(h.model().program().busy().get(), wasBusy) << c.name;
    }
}

// Two near misses of the refusal rules. Commentary and ambient are both empty, and so is the third
// slot, yet equal empty values are no duplicates. cam-2 was not applied in a slot before, so
// choosing it while the program runs is not a move.
TEST_F(BroadcastLifecycleTest, ConnectAcceptsEmptySlotsAndADeviceNoSlotUses) {
    inputs().setVideoID("cam-1");
    harness.runWithAppliedInputs();
    inputs().setSecondaryVideoID("cam-2");
    model().program().connect();
    harness.main.runUntilIdle();
    EXPECT_EQ(notice(), std::nullopt);
    // runWithAppliedInputs leaves no entry in starts, so the one counted here comes from connect.
    // The assertion must stop the test on an empty list, because the next line reads element 0.
    ASSERT_EQ(harness.engine->starts.size(), 1u);
    EXPECT_EQ(harness.engine->starts[0].secondaryVideo, "cam-2");
}

TEST_F(BroadcastLifecycleTest, ConnectStartsTheCopiedChoiceThenBringsTheEngineInStep) {
    inputs().setVideoID("cam-1");
    inputs().setVideoMode(VideoInputMode::hd1080p50);
    inputs().setAudioID("mic-1");
    inputs().setThirdVideoID("cam-3");
    // Passed checks are set up on purpose, so that the lines after connect can show them being
    // withdrawn at once: a new start makes the earlier result worthless.
    checks().pass("Checks passed.");

    model().program().connect();
    // Read before the queue is drained: connect raises both flags and resets the checks within the
    // call itself, not in the queued work.
    EXPECT_TRUE(program().busy().get());
    EXPECT_TRUE(program().applyingInputs().get());
    EXPECT_FALSE(checks().checksPassed().get());
    EXPECT_EQ(checks().checkResult().get(), "Run checks after connecting your inputs.");
    EXPECT_EQ(checks().checkFeedback().get(), std::nullopt);
    // Changes the selection between the call and the queued start. The engine must still get
    // cam-1, because connect works on the choice as it stood when it was called.
    inputs().setVideoID("cam-changed-meanwhile");
    // Remembers the length of the call log, so that calls[before] is the first call made by the
    // queued work, whatever was logged earlier.
    const std::size_t before = harness.engine->calls.size();
    harness.main.runUntilIdle();

    // The fields are joined by bars. The two empty ones in the middle stand for the second camera
    // and the ambient input, neither of which was chosen, and cam-3 is the third camera with its
    // mode after it.
    EXPECT_EQ(harness.engine->calls[before],
              "start cam-1|mic-1|hd1080p50|||automatic|cam-3|automatic");
    // The comparison is exact: after the start these four calls follow in this order, with nothing
    // between or after them.
    EXPECT_EQ(harness.engine->callNamesFrom(before + 1),
              (std::vector<std::string>{"setAudio", "setAmbient", "setPictureInPicture",
                                        "setScoreboard"}));
    // The applied list holds the copied cam-1, not the later selection, so the model can still see
    // that the inputs differ from what runs. Its order is not that of the logged start: here the
    // mode comes before the audio device.
    EXPECT_EQ(inputs().appliedInputs(),
              (std::vector<std::string>{"cam-1", "hd1080p50", "mic-1", "", "", "automatic", "cam-3",
                                        "automatic"}));
    EXPECT_FALSE(program().busy().get());
    EXPECT_FALSE(program().applyingInputs().get());
}

// Network cameras, whose identifiers start with "lan:", need no permission from the system, while
// a local camera or microphone does.
TEST_F(BroadcastLifecycleTest, OnlyLocalDevicesAskForPermission) {
    inputs().setVideoID("lan:phone-1");
    inputs().setSecondaryVideoID("lan:phone-2");
    model().program().connect();
    harness.main.runUntilIdle();
    EXPECT_TRUE(harness.permission->asked.empty());
    EXPECT_EQ(harness.engine->starts.size(), 1u);

    // One local device of each kind is added to the two network cameras. The list covers both
    // connects, so it proves that each kind is asked for once, the camera before the microphone,
    // and that an ambient input alone is enough to ask for audio.
    inputs().setThirdVideoID("/dev/video2");
    inputs().setAmbientID("crowd");
    model().program().connect();
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.permission->asked,
              (std::vector<CaptureMediaType>{CaptureMediaType::video, CaptureMediaType::audio}));
}

// Each row refuses one media type while both a local camera and a microphone are selected. The
// notice must name the type that was refused, and the engine must not be started.
TEST_F(BroadcastLifecycleTest, ARefusedPermissionEndsConnectWithTheDesktopsPlaceAndClearsTheFlags) {
    struct Case {
        CaptureMediaType refused;
        const char* notice;
    };
    const Case cases[] = {
        {CaptureMediaType::video,
         "Camera permission is off. Allow Zorvanta Quelvo in the system's privacy settings for "
         "the camera."},
        {CaptureMediaType::audio,
         "Microphone permission is off. Allow Zorvanta Quelvo in the system's privacy settings "
         "for the microphone."},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        // Has to be set before connect, since the answer is looked up while the queued work runs.
        h.permission->answers[c.refused] = false;
        h.model().inputs().setVideoID("/dev/video0");
        h.model().inputs().setAudioID("mic-1");
        h.model().program().connect();
        h.main.runUntilIdle();
        EXPECT_EQ(h.model().notices().of(NoticeSource::program), c.notice);
        EXPECT_TRUE(h.engine->starts.empty());
        // Connect raises both flags immediately, so the refused path has to lower them just as a
        // finished start does. Otherwise the model would stay busy with nothing under way.
        EXPECT_FALSE(h.model().program().busy().get());
        EXPECT_FALSE(h.model().program().applyingInputs().get());
    }
}

TEST_F(BroadcastLifecycleTest, RecordChecksTheSpaceOnAWorkerAndStartsAtOneByteAboveTheFloor) {
    // Exactly the floor is not enough. Free space must be greater than 10,000,000,000 bytes: this
    // value is refused and 10,000,000,001 starts the recording.
    harness.freeBytes = 10'000'000'000;
    model().program().record();
    // The space is read on a worker thread, so draining the main queue once could end before the
    // answer arrives. settleUntil waits for the condition, and the assertion fails the test if it
    // is not met.
    ASSERT_TRUE(harness.settleUntil([&] { return notice().has_value(); }));
    EXPECT_EQ(*notice(),
              "Recording disk: 10 GB available. Free more than 10 GB before recording. Open "
              "Storage to review saved broadcasts.");
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    // A refused recording still counts as a completed storage check.
    EXPECT_TRUE(model().storage().storageChecked().get());

    harness.freeBytes = 10'000'000'001;
    model().program().record();
    ASSERT_TRUE(harness.settleUntil(
        [&] { return !harness.engine->callsStartingWith("startRecording").empty(); }));
    // The recording goes to the same folder whose free space was read, as the last entry of
    // readRoots confirms below.
    EXPECT_EQ(harness.engine->callsStartingWith("startRecording"),
              std::vector<std::string>{"startRecording " + harness.recordingRoot.string()});
    EXPECT_EQ(harness.readRoots().back(), harness.recordingRoot);
}

// record() is a toggle. With the engine reporting a recording it stops that one and reads no disk
// space, since stopping must not depend on room being left.
TEST_F(BroadcastLifecycleTest, RecordStopsARunningRecordingAndWaitsForHighlights) {
    EngineStatus status = harness.healthyStatus();
    status.recording = true;
    harness.report(status);
    model().program().record();
    EXPECT_EQ(harness.engine->callsStartingWith("stopRecording").size(), 1u);
    EXPECT_TRUE(harness.readRoots().empty());
    // The archive counts as started although record() only stopped a recording here: the engine
    // had reported one as running.
    EXPECT_TRUE(program().archiveWasStarted().get());

    status.recording = false;
    harness.report(status);
    // With no recording active, the next record() would be a start. Loading highlights refuses it
    // with a notice before the disk is looked at, which is why readRoots is still empty.
    setForTest(model().content().highlightLoading(), true);
    model().program().record();
    EXPECT_EQ(notice(), "Finish loading highlights, or cancel loading, before recording.");
    EXPECT_TRUE(harness.readRoots().empty());
}

TEST_F(BroadcastLifecycleTest, StopIsRefusedWhileSendingAndOtherwiseEndsBusyOnTheMainExecutor) {
    PublisherStatus reconnecting;
    // Reconnecting counts as sending: the output still means to publish, so the program may not
    // stop under it.
    reconnecting.state = "reconnecting";
    setForTest(output().publisherStatus(), reconnecting);
    model().program().stop();
    EXPECT_EQ(notice(), "Stop publishing before stopping the program.");
    // The match is by prefix, so this also rules out a stopRecording call.
    EXPECT_TRUE(harness.engine->callsStartingWith("stop").empty());

    setForTest(output().publisherStatus(), PublisherStatus());
    model().program().stop();
    EXPECT_TRUE(program().busy().get());
    EXPECT_EQ(harness.web->calls.back(), "stop");
    // The engine's completion runs on another thread and is joined, so it has surely returned
    // before the next line. Busy still being true then shows that the completion only queues its
    // work, and that the flag changes when the main executor runs.
    std::thread([&] { harness.engine->stopCompletion(Outcome<void>()); }).join();
    EXPECT_TRUE(program().busy().get());
    harness.main.runUntilIdle();
    EXPECT_FALSE(program().busy().get());
}

// While the engine finalizes, clearing must leave the session in place and say why under the reset
// source, not the program source used by most tests.
TEST_F(BroadcastLifecycleTest, CleanupIsRefusedWhileARecordingIsFinished) {
    EngineStatus status;
    status.finalizing = true;
    harness.report(status);
    broadcast().loadAdHoc(AdHocBroadcast::demo());
    model().reset().clear();
    EXPECT_EQ(notice(NoticeSource::reset),
              "Stop output, finalize the archive, and stop the program before clearing the "
              "session.");
    EXPECT_TRUE(broadcast().adHocSession().get().has_value());
}

TEST_F(BroadcastLifecycleTest, CleanupClearsTheBroadcastAndEndsByForgettingTheRecordingGame) {
    // Gives each part something to lose: a loaded game, a started output, a confirmed ending,
    // passed checks, a notice, colours and a playlist. An assertion on a value that was never set
    // would prove nothing.
    broadcast().loadGame(youtubeGame());
    output().noteBroadcastStarted();
    model().youtube().confirmEnded();
    checks().pass("Checks passed.");
    notices().post(NoticeSource::program, "Something to say.");
    model().content().loadScoreboardColors(ScoreboardColors("#112233", std::nullopt));
    HighlightPlaylist playlist;
    playlist.clips.resize(3);
    setForTest(model().content().highlightPlaylist(), playlist);
    // Cancelling makes the message follow the playlist set directly above, so three clips give "3
    // clips ready". The assertion after it makes sure that the text really changes when cleanup
    // resets it.
    model().content().cancelHighlightLoad();
    ASSERT_EQ(model().content().highlightLoadMessage().get(), "3 clips ready");
    const Uuid revision = broadcast().sessionRevision();
    const std::size_t before = harness.engine->calls.size();

    model().reset().clear();

    EXPECT_FALSE(broadcast().hasLoadedSession());
    EXPECT_FALSE(output().broadcastWasStarted().get());
    EXPECT_FALSE(model().youtube().youtubeEndConfirmed().get());
    EXPECT_FALSE(checks().checksPassed().get());
    EXPECT_EQ(checks().checkFeedback().get(), std::nullopt);
    EXPECT_EQ(notice(), std::nullopt);
    // Cleanup gives the session a new revision, so work that remembered the old one can tell that
    // the broadcast has changed.
    EXPECT_NE(broadcast().sessionRevision(), revision);
    EXPECT_FALSE(model().content().scoreboard()->enabled);
    EXPECT_EQ(model().content().scoreboardColorChoice().get(), ScoreboardColorChoice::quelvo);
    EXPECT_EQ(model().content().highlightLoadMessage().get(),
              "Choose local clips or a Zorvanta playlist URL.");
    // The order of engine calls matters at both ends: pregame and clip playback are cleared first,
    // and the recording game is forgotten last.
    EXPECT_EQ(harness.engine->calls.back(), "setRecordingGame none");
    const auto names = harness.engine->callNamesFrom(before);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"setPregame", "clearClipPlayback"}));
}

// A dismissal holds for one showing, not for the text for good. Saying the same thing again, as a
// notice or as a check result, removes its entry and leaves the other entry alone.
TEST_F(BroadcastLifecycleTest, ANoticeTheOperatorDismissedShowsAgain) {
    const std::pair<const char*, std::function<void()>> sayings[] = {
        {"notice", [&] { notices().post(NoticeSource::program, "Disk is full."); }},
        {"check result", [&] { checks().fail("Disk is full."); }},
    };
    for (const auto& [name, say] : sayings) {
        SCOPED_TRACE(name);
        const auto& dismissed = model().messages().dismissedOperatorMessages();
        // Set again in each pass, because both passes share the fixture's model and the first one
        // removes the entry.
        setForTest(dismissed, {{"Disk is full.", OperatorMessage::Severity::error, false},
                               {"Other.", OperatorMessage::Severity::warning, false}});
        say();
        EXPECT_EQ(
            dismissed.get(),
            (std::vector<OperatorMessage>{{"Other.", OperatorMessage::Severity::warning, false}}));
    }
}

// Severity is stored with the result. Setting checksPassed afterwards must not turn the warning of
// a failed check into an information message; only a new result changes it, and a reset removes
// it.
TEST_F(BroadcastLifecycleTest, CheckFeedbackTakesItsSeverityWhenTheResultIsSet) {
    checks().fail("Inputs changed.");
    EXPECT_EQ(checks().checkFeedback()->value().severity, OperatorMessage::Severity::warning);
    setForTest(checks().checksPassed(), true);
    EXPECT_EQ(checks().checkFeedback()->value().severity, OperatorMessage::Severity::warning);
    checks().pass("Ready.");
    EXPECT_EQ(checks().checkFeedback()->value().severity, OperatorMessage::Severity::info);
    checks().reset(PreflightChecks::relayChecksPending);
    EXPECT_EQ(checks().checkFeedback().get(), std::nullopt);
}

// The steps are start program, start recording, save and finish, review files. Running checks,
// confirming readiness and sending are skipped because nothing is published.
TEST_F(BroadcastLifecycleTest, ALocalOnlyBroadcastNeverAsksForChecksOrSending) {
    broadcast().loadAdHoc(AdHocBroadcast::demo());
    EXPECT_TRUE(broadcast().isLocalOnly());
    EXPECT_EQ(model().checklist().nextAction(), Action::startProgram);
    harness.report(harness.healthyStatus());
    EXPECT_EQ(model().checklist().nextAction(), Action::startRecording);
    EngineStatus recording = harness.healthyStatus();
    recording.recording = true;
    harness.report(recording);
    EXPECT_EQ(model().checklist().nextAction(), Action::saveAndFinish);
    // The program is stopped as it was at the start, but a recording has been reported in between,
    // so the answer is now to review files instead of starting the program.
    harness.report(EngineStatus());
    EXPECT_EQ(model().checklist().nextAction(), Action::reviewFiles);
}

TEST_F(BroadcastLifecycleTest, NextActionWalksTheReadinessStepsOfABroadcastThatPublishes) {
    EXPECT_EQ(model().checklist().nextAction(), Action::newBroadcast);
    broadcast().loadGame(youtubeGame());
    EXPECT_EQ(model().checklist().nextAction(), Action::startProgram);
    inputs().setVideoID("cam-1");
    inputs().setAudioID("mic-1");
    // The engine runs and is healthy, but the chosen inputs were never applied to it. The step
    // therefore stays at the inputs, and the hint asks to apply them instead of selecting them.
    harness.report(harness.healthyStatus());
    EXPECT_EQ(model().checklist().nextAction(), Action::selectInputs);
    EXPECT_EQ(model().program().inputChecklistHint(), "Apply Inputs");
    harness.runWithAppliedInputs();
    EXPECT_EQ(model().program().inputChecklistHint(), std::nullopt);
    EXPECT_EQ(model().checklist().nextAction(), Action::runChecks);
    setForTest(checks().checksPassed(), true);
    EXPECT_EQ(model().checklist().nextAction(), Action::startRecording);
    // Stands in for a recording that was started. The step asks whether an archive was ever begun,
    // so no running recording has to be reported.
    setForTest(program().archiveWasStarted(), true);
    EXPECT_EQ(model().checklist().nextAction(), Action::confirmReadiness);
    setForTest(checks().preflightConfirmed(), true);
    // A board shown without a fresh score still blocks sending.
    EXPECT_EQ(model().checklist().nextAction(), Action::reviewSettings);
    Scoreboard hidden = model().content().scoreboard().get();
    hidden.enabled = false;
    model().content().setScoreboard(hidden);
    EXPECT_EQ(model().checklist().nextAction(), Action::startSending);

    // Once sending, the viewer has to be opened until the operator confirms the returning picture.
    // After that no step is pressing and the settings are offered.
    PublisherStatus sending;
    sending.state = "sending";
    setForTest(output().publisherStatus(), sending);
    output().noteBroadcastStarted();
    EXPECT_EQ(model().checklist().nextAction(), Action::openViewer);
    setForTest(output().returnConfirmed(), true);
    EXPECT_EQ(model().checklist().nextAction(), Action::reviewSettings);

    // The output is idle while the broadcast remains marked as started, and that combination is
    // what counts as paused. Resuming asks for passed checks again before it offers to send.
    setForTest(output().publisherStatus(), PublisherStatus());
    EXPECT_TRUE(model().checks().sendingPaused());
    setForTest(checks().checksPassed(), false);
    EXPECT_EQ(model().checklist().nextAction(), Action::runChecks);
    setForTest(checks().checksPassed(), true);
    EXPECT_EQ(model().checklist().nextAction(), Action::startSending);

    // A confirmed ending turns the pause into a finished broadcast, so the next step is to save.
    // An output that is just starting outranks even that, as the last two lines show.
    model().youtube().confirmEnded();
    EXPECT_FALSE(model().checks().sendingPaused());
    EXPECT_EQ(model().checklist().nextAction(), Action::saveAndFinish);
    setForTest(output().outputStarting(), true);
    EXPECT_EQ(model().checklist().nextAction(), Action::reviewSettings);
}

// Each row starts from a state that is ready to confirm and changes one thing. Where the school
// ends the broadcast, a confirmation needs either approved YouTube control or the operator's
// choice to end by hand.
TEST(BroadcastReadiness, IsTakenOnlyOnPassedChecksAndReadyInputsWithTheEndingChosen) {
    struct Case {
        const char* name;
        bool schoolEnds;
        std::function<void(ModelHarness&)> arrange;
        bool manualEnding;
        bool confirmed;
        bool manualAccepted;
    };
    const auto approved = [](ModelHarness& h) {
        h.model().youtube().acceptYouTubeState(YouTubeControlState{.approved = true});
    };
    const auto nothing = [](ModelHarness&) {};
    // After the name come whether the school ends the stream, the change, the manual ending passed
    // in, and the two expected results. With school control, no approval and false passed in,
    // nothing is confirmed; with true, both results become true. The choice is kept only where it
    // is needed, so approval drops it.
    const Case cases[] = {
        {"ready", false, nothing, false, true, false},
        {"checks not passed", false,
         [](ModelHarness& h) { setForTest(h.model().checks().checksPassed(), false); }, false,
         false, false},
        {"inputs changed since applied", false,
         [](ModelHarness& h) { h.model().inputs().setVideoID("cam-2"); }, false, false, false},
        {"program stopped", false, [](ModelHarness& h) { h.report(EngineStatus()); }, false, false,
         false},
        {"checks running", false,
         [](ModelHarness& h) { setForTest(h.model().checks().checksRunning(), true); }, false,
         false, false},
        {"YouTube action in flight", false,
         [](ModelHarness& h) { setForTest(h.model().youtube().youtubeBusy(), true); }, false, false,
         false},
        {"a manual ending without school control is not kept", false, nothing, true, true, false},
        {"school ends, no choice", true, nothing, false, false, false},
        {"school ends, ended by hand", true, nothing, true, true, true},
        {"school ends, approved: no choice needed", true, approved, false, true, false},
        {"school ends, approved: a manual ending is not kept", true, approved, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        h.youtube->supports = true;
        h.youtube->schoolEnds = c.schoolEnds;
        h.model().inputs().setVideoID("cam-1");
        h.model().inputs().setAudioID("mic-1");
        h.runWithAppliedInputs();
        setForTest(h.model().checks().checksPassed(), true);
        // Runs after the ready state is complete, so that a row can spoil it. Done earlier, its
        // change to checksPassed would be overwritten by the line above.
        c.arrange(h);
        h.model().checklist().confirmReadiness(c.manualEnding);
        EXPECT_EQ(h.model().checks().preflightConfirmed().get(), c.confirmed);
        EXPECT_EQ(h.model().youtube().manualYouTubeEndingAccepted().get(), c.manualAccepted);
    }
}

TEST(BroadcastReadiness, AFreshConfirmationReplacesTheEndingChoiceAndCleanupForgetsBoth) {
    ModelHarness h;
    h.youtube->supports = true;
    h.youtube->schoolEnds = true;
    h.runWithAppliedInputs();
    setForTest(h.model().checks().checksPassed(), true);
    h.model().checklist().confirmReadiness(true);
    ASSERT_TRUE(h.model().youtube().manualYouTubeEndingAccepted().get());
    // Once chosen, a confirmation without the choice is taken and withdraws it.
    h.model().checklist().confirmReadiness(false);
    EXPECT_TRUE(h.model().checks().preflightConfirmed().get());
    EXPECT_FALSE(h.model().youtube().manualYouTubeEndingAccepted().get());
    // Chooses the manual ending again, so that cleanup has both values to forget. The empty engine
    // status then reports the program as stopped, which clearing a session calls for.
    h.model().checklist().confirmReadiness(true);
    h.report(EngineStatus());
    h.model().reset().clear();
    EXPECT_FALSE(h.model().checks().preflightConfirmed().get());
    EXPECT_FALSE(h.model().youtube().manualYouTubeEndingAccepted().get());
}

TEST_F(BroadcastLifecycleTest, TheChecklistIsBusyWhileTheEngineFinishesARecording) {
    EXPECT_FALSE(model().checks().checklistBusy());
    EngineStatus finishing;
    finishing.finalizing = true;
    harness.report(finishing);
    EXPECT_TRUE(model().checks().checklistBusy());
    // Nothing is loaded, which would otherwise suggest a new broadcast. The unfinished recording
    // takes precedence.
    EXPECT_EQ(model().checklist().nextAction(), Action::reviewSettings);
}

TEST_F(BroadcastLifecycleTest, OnlyAnNfhsDestinationIsNfhs) {
    broadcast().loadGame(youtubeGame());
    EXPECT_FALSE(broadcast().isNFHS());
    // The copy keeps the YouTube watch address and replaces only the destination, so the answer
    // must come from where the stream is sent.
    GameSession nfhs = youtubeGame();
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    broadcast().loadGame(nfhs);
    EXPECT_TRUE(broadcast().isNFHS());
}

// Nothing selected gives the general hint; with one half chosen, the hint names the other half. An
// identifier set back to empty counts as not selected.
TEST_F(BroadcastLifecycleTest, TheInputHintNamesWhatIsMissingFirst) {
    EXPECT_EQ(model().program().inputChecklistHint(), "Select inputs");
    inputs().setVideoID("cam-1");
    EXPECT_EQ(model().program().inputChecklistHint(), "Select audio");
    inputs().setVideoID("");
    inputs().setAudioID("mic-1");
    EXPECT_EQ(model().program().inputChecklistHint(), "Select camera");
    inputs().setVideoID("cam-1");
    EXPECT_EQ(model().program().inputChecklistHint(), "Start Program");
    EngineStatus status = harness.healthyStatus();
    status.cameraHealthy = false;
    // Without this the selection would differ from the applied inputs and the hint would ask to
    // apply them, hiding the missing picture.
    inputs().noteApplied(inputs().inputSelection());
    harness.report(status);
    EXPECT_EQ(model().program().inputChecklistHint(), "No video");
}

// Applying needs a running program, no busy work, and a reason: either a changed selection, of
// which a new video mode alone is enough, or an input that fails.
TEST_F(BroadcastLifecycleTest, ApplyingIsOfferedForChangesAndToRecoverAFailingInput) {
    inputs().setVideoID("cam-1");
    EXPECT_FALSE(model().program().canApplyInputs());
    harness.runWithAppliedInputs();
    EXPECT_FALSE(model().program().canApplyInputs());
    inputs().setVideoMode(VideoInputMode::hd1080p60);
    EXPECT_TRUE(model().program().canApplyInputs());
    setForTest(checks().checksRunning(), true);
    EXPECT_FALSE(model().program().canApplyInputs());
    setForTest(checks().checksRunning(), false);
    // Makes the applied inputs equal to the selection again, so the unhealthy signal of slot one
    // is the only reason left to offer applying.
    inputs().noteApplied(inputs().inputSelection());
    EngineStatus failing = harness.healthyStatus();
    failing.signal(CameraSlot::one).healthy = false;
    harness.report(failing);
    EXPECT_TRUE(model().program().canApplyInputs());
}

// The ad-hoc broadcast is accepted but does not count as loaded in this mode; only the relay
// session changes the answer.
TEST_F(BroadcastLifecycleTest, InRelayTestModeOnlyTheRelaySessionCounts) {
    harness.relayTestMode = true;
    broadcast().loadAdHoc(AdHocBroadcast::demo());
    EXPECT_FALSE(broadcast().hasLoadedSession());
    broadcast().loadRelayTest(RelayResolvedSession{Uuid::random(), "40619", "Relay", "in"});
    EXPECT_TRUE(broadcast().hasLoadedSession());
}

TEST_F(BroadcastLifecycleTest, OpenWatchOpensTheLoadedBroadcastsPage) {
    // With no broadcast there is no page, so the call must pass without opening anything.
    model().desktop().openWatch();
    EXPECT_TRUE(harness.urls->opened.empty());
    broadcast().loadGame(youtubeGame());
    model().desktop().openWatch();
    EXPECT_EQ(harness.urls->opened,
              std::vector<std::string>{"https://www.youtube.com/watch?v=dQw4w9WgXcQ"});
}

// The searched text has to equal the key in youtubeGame, or the first check would pass without
// proving anything. The second shows that the destination prints a placeholder where the key
// belongs.
TEST_F(BroadcastLifecycleTest, TheStreamKeyNeverPrintsInADescriptionOfTheBroadcast) {
    const GameSession session = youtubeGame();
    std::ostringstream session_text, destination_text;
    session_text << session;
    destination_text << session.destination;
    EXPECT_EQ(session_text.str().find("abcd-efgh-ijkl"), std::string::npos);
    EXPECT_NE(destination_text.str().find("[redacted]"), std::string::npos);
}

}  // namespace
}  // namespace quelvo::model_test
