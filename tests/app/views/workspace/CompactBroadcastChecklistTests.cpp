/*
 * Holds the pinned checklist to the model's state, from nothing loaded through sending and
 * finishing to a failed recording. The tests change the model through the harness and read the
 * texts, button labels and visibility from the same checklist, which has to follow without being
 * rebuilt. A click or action comes back either as a step in the fixture's list or as a flag in the
 * harness's window state, so the tests look in both places.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/WindowRequests.hpp"
#include "views/workspace/CompactBroadcastChecklist.hpp"
#include "views/workspace/QuelvoWorkspace.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

// The pinned checklist over a real model on doubles, in a window of its own that carries the
// broadcast actions, recording which of the main window's steps they asked for.
class CompactBroadcastChecklistTest : public ::testing::Test {
  protected:
    // Has to come before any fixture object exists: the window is a plain member, so it is built
    // with the fixture, ahead of SetUp.
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Connected before anything can be clicked, so the list holds each request from the first
        // one on.
        asking = harness.model().window().stepRequested().connect(
            [this](WindowStep step) { steps.push_back(step); });
        checklist = std::make_unique<CompactBroadcastChecklist>(
            QuelvoWorkspace::checklistShown(harness.model()), actions, nullptr);
        // Pictures show the whole window: the card's margin keeps its trailing texts off the edge.
        window.set_default_size(360, -1);
        window.set_child(*checklist);
        window.present();
        // A width above zero means the checklist has been laid out; clicks and pictures need that.
        ASSERT_TRUE(iterateUntil([&] { return checklist->get_width() > 0; }));
    }
    // The connection goes first, so nothing is added to the list during the teardown. The
    // checklist belongs to the unique_ptr, so it is taken out of the window before the window is
    // destroyed, and freed last.
    void TearDown() override {
        asking.disconnect();
        window.unset_child();
        window.destroy();
        checklist.reset();
    }

    // Asks the action group installed for the window by the action's name, so the answer is the
    // state the window's own actions have.
    bool enabled(BroadcastAction action) {
        return installed.group().get_action_enabled(BroadcastActions::nameOf(action));
    }

    // Button captions are left out, so a caption such as "Start recording" can't pass for a status
    // text; the tests read those from the buttons themselves.
    std::vector<std::string> texts() { return shownTexts(*checklist, ButtonLabels::leaveOut); }
    // Matches a whole text, not a part of one: "Recording" alone would not find "Recording off".
    bool showsText(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // The order of these members matters: the actions are built from the harness, and the
    // installed actions from the window and the actions. Destruction runs the other way round, so
    // each goes before what it refers to.
    ModelHarness harness;
    BroadcastActions actions{harness.model(), nullptr, harness.window.showScorekeeper};
    std::vector<WindowStep> steps;
    sigc::connection asking;
    Gtk::Window window;
    TestWindowActions installed{window, actions};
    std::unique_ptr<CompactBroadcastChecklist> checklist;
};

TEST_F(CompactBroadcastChecklistTest, NothingLoadedOffersANewBroadcastOnTheFirstRow) {
    EXPECT_TRUE(showsText("Choose a scheduled game or a new broadcast"));
    EXPECT_TRUE(showsText("SETUP"));
    EXPECT_TRUE(showsText("Game code or ad-hoc broadcast"));
    EXPECT_TRUE(find(*checklist, "Load broadcast: Game code or ad-hoc broadcast"));
    EXPECT_TRUE(find(*checklist, "Connect & check: pending"));
    EXPECT_TRUE(find(*checklist, "Pinned broadcast checklist"));
    EXPECT_TRUE(find(*checklist, "More broadcast controls"));
    EXPECT_FALSE(showsText("Done"));
    EXPECT_TRUE(showsText("Recording off"));
    EXPECT_TRUE(showsText("Inputs on standby"));
    EXPECT_EQ(checklist->primary().get_label(), "New broadcast");
    EXPECT_FALSE(checklist->endButton().get_visible());
    EXPECT_FALSE(checklist->newBroadcastButton().get_visible());
    click(checklist->primary());
    // The storage line asks the window for its sheet, as every other step does.
    click(view_test::button(*checklist, "Storage"));
    // Comparing the whole list also catches a step asked for twice, in the wrong order or without
    // a click.
    EXPECT_EQ(steps, (std::vector<WindowStep>{WindowStep::newBroadcast, WindowStep::storage}));
    screenshot(window, "compact-checklist-setup");
}

TEST_F(CompactBroadcastChecklistTest, TheOfflineSampleWalksItsLocalSteps) {
    harness.model().loading().createAdHoc(AdHocBroadcast::demo());
    EXPECT_TRUE(showsText("OFFLINE TEST"));
    EXPECT_TRUE(showsText("00000 · Offline test"));
    EXPECT_TRUE(find(*checklist, "Load sample game: complete"));
    EXPECT_TRUE(find(*checklist, "Connect & preview: Choose inputs or use the test slate"));
    EXPECT_EQ(checklist->primary().get_label(), "Start program");
    click(checklist->primary());
    // The start reaches the engine some time after the click, so the test waits for it before it
    // reports a running program.
    ASSERT_TRUE(harness.settleUntil([&] { return !harness.engine->starts.empty(); }));
    harness.runWithAppliedInputs();
    EXPECT_TRUE(find(*checklist, "Record local test: Try overlays and replay · then record"));
    EXPECT_EQ(checklist->primary().get_label(), "Start recording");
    EXPECT_TRUE(showsText("Test slate active"));
    screenshot(window, "compact-checklist-offline-preview");
}

TEST_F(CompactBroadcastChecklistTest, SendingShowsTheEndButtonAndTheViewerStep) {
    harness.makeReadyToSend();
    EXPECT_EQ(checklist->primary().get_label(), "Start recording");
    // Sets the flag directly, with no recording made; this alone moves the primary step on from
    // "Start recording".
    setForTest(harness.model().program().archiveWasStarted(), true);
    EXPECT_TRUE(showsText("READY"));
    EXPECT_EQ(checklist->primary().get_label(), "Start sending broadcast");
    click(checklist->primary());
    // The click only asks for the go-live step. Sending starts for the checklist with the
    // publisher's report below.
    EXPECT_EQ(steps, std::vector<WindowStep>{WindowStep::goLive});
    harness.reportPublisher(PublisherStatus{.state = "sending"});
    EXPECT_TRUE(showsText("SENDING"));
    EXPECT_TRUE(find(*checklist, "Broadcast live: Verify the viewer's picture and sound"));
    EXPECT_TRUE(checklist->endButton().get_visible());
    EXPECT_EQ(checklist->endButton().get_label(), "Finish manually…");
    click(checklist->endButton());
    // Ending by hand raises a flag in the window state and adds no step to the list.
    EXPECT_TRUE(harness.window.showManualBroadcastEnd.get());
    screenshot(window, "compact-checklist-sending");

    // Stopped but not ended: the end button stays.
    harness.reportPublisher(PublisherStatus{});
    harness.model().output().noteBroadcastStarted();
    EXPECT_TRUE(checklist->endButton().get_visible());
    EXPECT_TRUE(showsText("PAUSED"));
}

TEST_F(CompactBroadcastChecklistTest, AFinishedBroadcastShowsEveryRowDoneAndStartsOver) {
    harness.loadCode("52817");
    harness.runWithAppliedInputs();
    // The end is confirmed while the program still runs, so the checklist first offers to save and
    // holds back the new broadcast button until the empty engine status arrives.
    harness.model().youtube().confirmEnded();
    EXPECT_EQ(checklist->primary().get_label(), "Save & finish");
    EXPECT_TRUE(find(*checklist, "Save & finish: Finish recording, then review your files"));
    EXPECT_FALSE(checklist->newBroadcastButton().get_visible());
    harness.report(EngineStatus{});
    ASSERT_TRUE(harness.model().checks().checklistFinished());
    // Nothing runs any more: every row done.
    const auto all = texts();
    // One "Done" for each of the four rows; a row that is still pending would make the count
    // smaller.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Done"), 4);
    EXPECT_TRUE(showsText("ENDED"));
    EXPECT_EQ(checklist->primary().get_label(), "Review files");
    ASSERT_TRUE(checklist->newBroadcastButton().get_visible());
    EXPECT_TRUE(checklist->newBroadcastButton().get_sensitive());
    click(checklist->primary());
    click(checklist->newBroadcastButton());
    // Once a broadcast finished, starting over asks first.
    EXPECT_EQ(steps, (std::vector<WindowStep>{WindowStep::files, WindowStep::nextBroadcast}));
    screenshot(window, "compact-checklist-finished");
}

TEST_F(CompactBroadcastChecklistTest, ARecordingThatFailedIsIncompleteWithWhatEndedIt) {
    const std::string failure =
        "Recording file program-0001.mov could not be written: No space left on device.";
    harness.model().loading().createAdHoc(AdHocBroadcast::demo());
    harness.runWithAppliedInputs();
    // Starts from the status the model already holds, so the reports below differ only in the
    // recording and error fields.
    EngineStatus status = harness.model().program().status().get();
    // The recording is first reported as on, because the incomplete and saved texts below tell how
    // a recording ended.
    status.recording = true;
    harness.report(status);
    EXPECT_TRUE(showsText("Recording on"));
    EXPECT_FALSE(showsText(failure));

    status.recording = false;
    // Both fields get the same text here. Further down only recordingFailure is cleared while
    // lastError keeps it, and the text must vanish, which shows that the checklist's line follows
    // recordingFailure.
    status.lastError = status.recordingFailure = failure;
    harness.report(status);
    EXPECT_TRUE(showsText("Recording incomplete"));
    EXPECT_FALSE(showsText("Recording saved")) << "a failure reported as saved";
    EXPECT_TRUE(showsText(failure)) << "a failure with no word of what it was";
    screenshot(window, "compact-checklist-recording-failed");

    // A recording that ends whole says nothing more.
    status.recordingFailure.reset();
    harness.report(status);
    EXPECT_TRUE(showsText("Recording saved"));
    EXPECT_FALSE(showsText(failure));
}

TEST_F(CompactBroadcastChecklistTest, TheEllipsisMenuNamesTheWindowsBroadcastActions) {
    // Maps each menu label to its action name; at() throws for a label that isn't there, so a
    // renamed item fails the test.
    const auto named = menuActions(checklist->menu().menu());
    EXPECT_EQ(named.at("Cancel & reset broadcast…"), "win.cancel-broadcast");
    EXPECT_EQ(named.at("Start program"), "win.start-program");
    EXPECT_EQ(named.at("Broadcast settings…"), "win.broadcast-settings");
    EXPECT_FALSE(enabled(BroadcastAction::cancelBroadcast));
    EXPECT_TRUE(enabled(BroadcastAction::startProgram));
    harness.loadCode("52817");
    ASSERT_TRUE(enabled(BroadcastAction::cancelBroadcast));
    checklist->activate_action("win.cancel-broadcast");
    checklist->activate_action("win.broadcast-settings");
    // Only the cancel action asks for a step; the settings action raises its own flag, so the list
    // holds one entry.
    EXPECT_EQ(steps, std::vector<WindowStep>{WindowStep::cancel});
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
    // An open settings sheet counts as work under way; with it closed nothing runs.
    harness.window.showBroadcastSettings.assign(false);
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(enabled(BroadcastAction::broadcastSettings));
    EXPECT_TRUE(enabled(BroadcastAction::reportProblem));
    // A disabled action greys the primary step that names it.
    EXPECT_FALSE(checklist->primary().get_sensitive());
}

}  // namespace
}  // namespace quelvo::window_test
