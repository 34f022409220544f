/*
 * Checks the confirmations and sheets that open over the workspace, from the words they show to
 * what their buttons do to the model. Flags in a WorkspaceViewState drive them: raising one opens
 * its window, and closing that window by any route lowers it again. The fixture builds the
 * WorkspaceSheets layer over a harness's model and reads whichever window is shown, one at a time.
 * Tests of wording alone skip the layer and ask BroadcastConfirmation or a sheet directly. Engine
 * and publisher are doubles, so a change of their state is reported by the test and does not
 * follow from a click.
 */
#include <gtest/gtest.h>

#include "../../model/GameServiceDoubles.hpp"
#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../../model/ScriptedPublisher.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/BroadcastConfirmation.hpp"
#include "views/components/ConfirmationDialog.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/sheets/GameFilesSheet.hpp"
#include "views/sheets/ManualBroadcastEndSheet.hpp"
#include "views/sheets/ReadinessConfirmationSheet.hpp"
#include "views/storage/QuelvoStorageView.hpp"
#include "views/workspace/WorkspaceSheets.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;
using model_test::publisherIn;
using Kind = BroadcastConfirmation::Kind;

// Only the approval is set. The title, channel and the rest keep their defaults, and a test that
// needs them fills them in.
YouTubeControlState approvedState() {
    YouTubeControlState state;
    state.approved = true;
    return state;
}

// The layer over a real model on doubles, its sheets over a window of their own.
class WorkspaceSheetsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        parent.set_default_size(400, 300);
        parent.present();
    }
    // The layer goes first because it reaches the parent through a callback that hands out its
    // address, and its open sheets may be transient for that window.
    void TearDown() override {
        sheets.reset();
        parent.destroy();
    }
    // The sheets over a view state that takes the model's requests, as the window's does.
    void build() {
        // Kept apart from SetUp so that a test can load a game and start the program before the
        // layer exists.
        view.follow(harness.model().window());
        sheets = std::make_unique<WorkspaceSheets>(
            harness.model(), nullptr, view, [this] { return &parent; }, [] { return true; });
    }
    Gtk::Window* shown() { return sheets->presenter().shown(); }
    // Null covers three situations: no window is shown, the window is not a ModalSheet, or it
    // holds other content. A single check against null therefore tells that the expected sheet is
    // the one on screen.
    template <typename Content>
    Content* content() {
        auto* sheet = dynamic_cast<ModalSheet*>(shown());
        return sheet ? dynamic_cast<Content*>(&sheet->content()) : nullptr;
    }
    // Looked up anew on each call. A pointer kept from an earlier dialog must not be used once
    // that dialog has closed.
    ConfirmationDialog* dialog() { return dynamic_cast<ConfirmationDialog*>(shown()); }

    ModelHarness harness;
    WorkspaceViewState view;
    Gtk::Window parent;
    std::unique_ptr<WorkspaceSheets> sheets;
};

// arrange brings a fresh harness into the state under test, and the remaining fields are the words
// expected from it.
struct GoLiveCase {
    const char* name;
    std::function<void(ModelHarness&)> arrange;
    bool relay = false;
    std::string title;
    std::string button;
    // The message after the broadcast title's line; the whole message in relay-test mode.
    std::string message;
};

const std::string relayMessage =
    "Code 40619 · Kestrels test only. Your camera and microphone are recorded locally and sent to "
    "the cloud. The operator may forward them to an unlisted YouTube test; anyone with its link "
    "can watch. Five-minute cloud QA starts only after YouTube confirms live. This computer has a "
    "separate 14-minute safety cutoff. Local recording continues until stopped.";
const std::string publicMessage =
    "YouTube may go public immediately. Local recording starts first. Verify the return on "
    "another device.";

// Pausing decides the title before anything else, even in relay mode, where the button still reads
// "Start Relay Test". The message speaks of preparing off air only when YouTube control is
// supported and the school does not end the event. With school end control the public warning
// stays.
TEST(BroadcastConfirmationTest, TheGoLiveWordsFollowPauseRelayProviderAndControl) {
    const std::vector<GoLiveCase> cases = {
        {"code game without control", [](ModelHarness& h) { h.loadCode("12345"); }, false,
         "Send this program to YouTube?", "Start sending broadcast", publicMessage},
        {"code game under school end control",
         [](ModelHarness& h) {
             // The double is told what it supports before the code is loaded, so the game is
             // loaded with that control already in place.
             h.youtube->supports = true;
             h.youtube->schoolEnds = true;
             h.loadCode("12345");
         },
         false, "Send this program to YouTube?", "Start sending broadcast", publicMessage},
        {"code game under control",
         [](ModelHarness& h) {
             h.youtube->supports = true;
             h.loadCode("12345");
         },
         false, "Send this program to YouTube?", "Start sending broadcast",
         "Local recording starts first. Video is sent to YouTube for preparation, but the event "
         "stays off air until you press Start YouTube Stream."},
        {"NFHS", [](ModelHarness& h) { h.loadCode("12345", model_test::sentToNFHS()); }, false,
         "Send this program to NFHS?", "Start sending broadcast",
         "Local recording starts first. NFHS may put this stream on air immediately. Open NFHS "
         "Console and verify the public viewer. Completing the event later is a manual Console "
         "step."},
        {"ad-hoc with a typed key",
         [](ModelHarness& h) { h.model().loading().createAdHoc(model_test::youtubeAdHoc()); },
         false, "Send this program to YouTube?", "Start sending broadcast",
         publicMessage +
             "\nThe manually entered key and YouTube event have not been verified by Quelvo."},
        {"paused",
         [](ModelHarness& h) {
             h.loadCode("12345");
             h.model().output().noteBroadcastStarted();
         },
         false, "Resume sending to YouTube?", "Resume sending", publicMessage},
        {"relay test", [](ModelHarness&) {}, true, "Send camera and audio to the isolated relay?",
         "Start Relay Test", relayMessage},
        {"relay test paused", [](ModelHarness& h) { h.model().output().noteBroadcastStarted(); },
         true, "Resume sending to YouTube?", "Start Relay Test", relayMessage},
    };
    // Each case has its own harness, so a loaded game or a broadcast noted as started cannot reach
    // the next case.
    for (const GoLiveCase& c : cases) {
        ModelHarness h;
        h.relayTestMode = c.relay;
        c.arrange(h);
        const auto words = BroadcastConfirmation::of(Kind::goLive, h.model(), nullptr);
        EXPECT_EQ(words.title, c.title) << c.name;
        EXPECT_EQ(words.confirm, c.button) << c.name;
        EXPECT_EQ(words.cancel, "Cancel") << c.name;
        EXPECT_FALSE(words.destructive) << c.name;
        // Outside relay mode the message opens with the broadcast's title on a line of its own. In
        // relay mode there is no such line and the text is compared whole.
        const std::string expected =
            c.relay ? c.message : h.model().scores().broadcastTitle() + "\n" + c.message;
        EXPECT_EQ(words.message, expected) << c.name;
        // Compares two truths, so it fails both when the controlled case loses the mention of the
        // button and when another case gains it. The name is made a std::string because comparing
        // two char pointers would compare addresses.
        EXPECT_EQ(words.message.find("Start YouTube Stream") != std::string::npos,
                  std::string(c.name) == "code game under control")
            << c.name;
    }
}

TEST(BroadcastConfirmationTest, StopEndAndStartNameTheirConsoleAndEvent) {
    ModelHarness h;
    h.loadCode("12345", model_test::sentToNFHS());
    auto stop = BroadcastConfirmation::of(Kind::stopOutput, h.model(), nullptr);
    EXPECT_EQ(stop.title, "Stop sending to NFHS?");
    EXPECT_EQ(stop.message,
              "Local recording continues. Resume sending reconnects to this same event while it "
              "remains open. Complete the event in NFHS Console only when the broadcast is "
              "finished.");
    EXPECT_EQ(stop.confirm, "Stop Publishing");
    EXPECT_TRUE(stop.destructive);

    const std::string title = h.model().scores().broadcastTitle();
    const auto start = BroadcastConfirmation::of(Kind::startYouTube, h.model(), nullptr);
    // No YouTube state is set yet, so the title comes from the scores, and the channel and event
    // are empty. That is why the line starts with " · Unlisted" and nothing follows "Event: ".
    EXPECT_EQ(start.message, title +
                                 "\n · Unlisted\nEvent: \nAnyone with the watch link can view this "
                                 "broadcast.");
    YouTubeControlState state = approvedState();
    // The tags are part of the title on purpose: they must come through the message unchanged,
    // neither dropped nor escaped.
    state.title = "Varsity <b>Final</b>";
    state.channelName = "North Sports";
    setForTest(h.model().youtube().youtubeState(), state);
    const auto end = BroadcastConfirmation::of(Kind::endYouTube, h.model(), nullptr);
    EXPECT_EQ(end.title, "Permanently end this YouTube event?");
    EXPECT_EQ(end.message,
              "Varsity <b>Final</b>\nEvent: \nThis event cannot be restarted. Quelvo waits for "
              "YouTube to confirm it ended, then stops sending. Local recording continues until "
              "you stop it.");
    EXPECT_EQ(end.cancel, "Keep Streaming");
    EXPECT_TRUE(end.destructive);
    // The same request as before, now with a state: its title replaces the one from the scores,
    // and the channel name fills the gap before "Unlisted".
    EXPECT_EQ(BroadcastConfirmation::of(Kind::startYouTube, h.model(), nullptr).message,
              "Varsity <b>Final</b>\nNorth Sports · Unlisted\nEvent: \nAnyone with the watch link "
              "can view this broadcast.");

    ModelHarness relay;
    relay.relayTestMode = true;
    stop = BroadcastConfirmation::of(Kind::stopOutput, relay.model(), nullptr);
    EXPECT_EQ(stop.title, "Stop sending to the test relay?");
    EXPECT_EQ(stop.message,
              "Local recording continues. An enabled cloud YouTube test continues with fallback "
              "until the operator ends it.");
}

// Covers both answers for stopping the output, then only the cancelling answer for the other
// confirmations. The publisher double records its calls, so the test can tell a closed dialog from
// a stopped stream.
TEST_F(WorkspaceSheetsTest, AConfirmationShowsItsWordsAndOnlyItsConfirmingButtonActs) {
    harness.loadCode("12345");
    harness.runWithAppliedInputs();
    harness.reportPublisher(publisherIn("sending"));
    build();
    // Raising the flag opens the dialog at once, without a turn of the main loop, so it can be
    // read on the next line.
    view.confirmStopOutput.assign(true);
    ConfirmationDialog* stop = dialog();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->heading().get_text(), "Stop sending to YouTube?");
    EXPECT_TRUE(stop->confirmButton().has_css_class("destructive"));
    EXPECT_EQ(stop->get_transient_for(), &parent);
    // An open dialog has no size until the main loop has laid it out, and the screenshot needs
    // one.
    ASSERT_TRUE(iterateUntil([&] { return stop->get_width() > 0; }));
    screenshot(*stop, "dialog-stop-output");
    // Escape answers as the cancelling button: closed, nothing stopped.
    EXPECT_TRUE(view_test::pressKey(*stop, "Escape"));
    EXPECT_FALSE(view.confirmStopOutput.get());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(harness.publisher->callsStartingWith("stop").empty());
    view.confirmStopOutput.assign(true);
    // The dialog is fetched again because the one held in stop was closed by Escape.
    click(dialog()->confirmButton());
    EXPECT_FALSE(view.confirmStopOutput.get());
    EXPECT_EQ(shown(), nullptr);
    // The list was empty after Escape, so this one call belongs to the confirming button, and it
    // was made once.
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), 1u);

    const std::vector<std::pair<Published<bool, Unowned>*, const char*>> others = {
        {&view.confirmGoLive, "dialog-go-live"},
        {&view.confirmCancelBroadcast, "dialog-cancel-broadcast"},
        {&view.confirmYouTubeStart, "dialog-youtube-start"},
        {&view.confirmYouTubeEnd, "dialog-youtube-end"},
        {&view.confirmNextBroadcast, "dialog-next-broadcast"}};
    // Each dialog is cancelled before the next flag is raised, because the layer shows one window
    // at a time.
    for (auto [flag, name] : others) {
        flag->assign(true);
        ASSERT_NE(dialog(), nullptr) << name;
        ASSERT_TRUE(iterateUntil([&] { return dialog()->get_width() > 0; }));
        screenshot(*dialog(), name);
        click(dialog()->cancelButton());
        EXPECT_FALSE(flag->get()) << name;
    }
}

// The second request equals the first. It can open the dialog again only if the view does not hold
// on to the first after turning it into its flag.
TEST_F(WorkspaceSheetsTest, AMenuRequestIsTakenAtOnceSoThatTheSameOneOpensItsDialogAgain) {
    harness.loadCode("12345");
    build();
    WindowRequests& window = harness.model().window();
    window.ask(WindowStep::cancel);
    EXPECT_TRUE(view.confirmCancelBroadcast.get());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->heading().get_text(), "Cancel this broadcast?");
    click(dialog()->cancelButton());
    EXPECT_EQ(shown(), nullptr);
    window.ask(WindowStep::cancel);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(view.confirmCancelBroadcast.get());
    // Cancelled before the next request, since a sheet asked for while this dialog is open would
    // have to wait.
    click(dialog()->cancelButton());
    // "Review files" opens the game files.
    window.ask(WindowStep::files);
    EXPECT_TRUE(view.showFiles.get());
    EXPECT_NE(content<GameFilesSheet>(), nullptr);
}

TEST_F(WorkspaceSheetsTest, ASheetAskedForWhileAnotherIsOpenWaitsUntilItCloses) {
    build();
    view.showFiles.assign(true);
    GameFilesSheet* files = content<GameFilesSheet>();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(iterateUntil([&] { return shown()->get_width() > 0; }));
    screenshot(*shown(), "sheet-game-files");
    view.showStorage.assign(true);
    // The storage flag is already up, but the same files sheet is still there, neither replaced
    // nor built again.
    EXPECT_EQ(content<GameFilesSheet>(), files);
    // Closing the first sheet is what lets the waiting one open: its flag stayed raised, and the
    // test does not ask again.
    click(files->done());
    EXPECT_FALSE(view.showFiles.get());
    ASSERT_NE(content<QuelvoStorageView>(), nullptr);
    EXPECT_TRUE(view.showStorage.get());
    ASSERT_TRUE(iterateUntil([&] { return shown()->get_width() > 0; }));
    screenshot(*shown(), "sheet-storage");
    // Closed by the window itself, the flag goes back too.
    shown()->close();
    EXPECT_FALSE(view.showStorage.get());
    EXPECT_EQ(shown(), nullptr);
    // Asked for and withdrawn while another is open, a sheet never opens.
    view.showFiles.assign(true);
    view.showNearbyCameras.assign(true);
    view.showNearbyCameras.assign(false);
    // Lowering a flag from outside closes its sheet too. The camera flag rose and fell while that
    // sheet was open, so nothing is left waiting to take its place.
    view.showFiles.assign(false);
    EXPECT_EQ(shown(), nullptr);
}

// A task switcher and a screen reader name a sheet's window by its title: its heading.
TEST_F(WorkspaceSheetsTest, EachSheetsWindowIsTitledByItsHeading) {
    build();
    const std::vector<std::pair<Published<bool, Unowned>*, std::string>> sheetsAndHeadings = {
        {&view.showFiles, "Game files"},
        {&view.showStorage, "Recording storage"},
        {&view.showBroadcastSettings, "Broadcast settings"},
        {&view.showFirstRun, "Welcome to Zorvanta Quelvo"},
        {&view.showReadinessConfirmation, "Confirm broadcast readiness"},
    };
    // Every window is closed before the next flag goes up, otherwise the next sheet would wait and
    // the title read would be the old one.
    for (const auto& [flag, heading] : sheetsAndHeadings) {
        flag->assign(true);
        ASSERT_NE(shown(), nullptr) << heading;
        EXPECT_EQ(shown()->get_title().raw(), heading);
        shown()->close();
        ASSERT_EQ(shown(), nullptr) << heading;
    }
}

// The confirm button needs two things: a broadcast that has started, and a publisher that is not
// sending. The steps take them in turn: idle but not started is refused, started but sending is
// refused, started and idle is accepted.
TEST_F(WorkspaceSheetsTest, TheNFHSEndingStepsFollowThePublisher) {
    harness.loadCode("12345", model_test::sentToNFHS());
    harness.runWithAppliedInputs();
    build();
    // The model's offer alone opens the sheet. The test raises no view flag for it.
    harness.model().output().offerManualBroadcastEnd();
    ManualBroadcastEndSheet* sheet = content<ManualBroadcastEndSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading().get_text(), "Finish NFHS broadcast");
    EXPECT_FALSE(sheet->stopSending().get_sensitive());
    EXPECT_TRUE(sheet->openConsole().get_sensitive());
    EXPECT_FALSE(sheet->openStudio().get_visible());
    EXPECT_FALSE(sheet->confirm().get_sensitive());
    harness.reportPublisher(publisherIn("sending"));
    harness.model().output().noteBroadcastStarted();
    EXPECT_TRUE(sheet->stopSending().get_sensitive());
    EXPECT_FALSE(sheet->confirm().get_sensitive());
    ASSERT_TRUE(iterateUntil([&] { return shown()->get_width() > 0; }));
    screenshot(*shown(), "sheet-manual-end-nfhs");
    click(sheet->stopSending());
    EXPECT_EQ(harness.publisher->callsStartingWith("stop").size(), 1u);
    // The click only asked the publisher to stop. The double stays in "sending" until the test
    // reports otherwise, so the buttons change here and not at the click.
    harness.reportPublisher(publisherIn("idle"));
    EXPECT_FALSE(sheet->stopSending().get_sensitive());
    EXPECT_TRUE(sheet->confirm().get_sensitive());
    EXPECT_EQ(sheet->confirm().get_label(), "Event completed — save & finish next");
    // Declining clears both sides, the view's flag and the model's offer. Clearing only the flag
    // would leave the model ready to accept an ending.
    click(sheet->notYet());
    EXPECT_FALSE(view.showManualBroadcastEnd.get());
    EXPECT_FALSE(harness.model().output().manualEndOffered().get());
    EXPECT_EQ(shown(), nullptr);
}

// However the manual ending closes, the operator's offer goes with it: a later confirmation
// without the sheet ends nothing.
TEST_F(WorkspaceSheetsTest, ClosingTheManualEndingByItsWindowWithdrawsTheOffer) {
    harness.loadCode("12345");
    harness.runWithAppliedInputs();
    build();
    // With the broadcast started and nothing sending, an open sheet would let the operator
    // confirm. The refusal further down therefore comes from the withdrawn offer and not from a
    // broadcast that never began.
    harness.model().output().noteBroadcastStarted();
    OutputControl& output = harness.model().output();
    output.offerManualBroadcastEnd();
    ASSERT_NE(content<ManualBroadcastEndSheet>(), nullptr);
    shown()->close();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_FALSE(view.showManualBroadcastEnd.get());
    EXPECT_FALSE(output.manualEndOffered().get());
    output.confirmManualBroadcastEnded();
    EXPECT_FALSE(harness.model().youtube().youtubeEndConfirmed().get());
    // Offered again, the sheet opens again.
    output.offerManualBroadcastEnd();
    EXPECT_NE(content<ManualBroadcastEndSheet>(), nullptr);
}

// studio and link say whether the button to the Studio and the one that connects the ending are
// expected to be visible.
struct EndingCase {
    const char* name;
    bool relay;
    bool schoolEnds;
    bool approved;
    std::string instruction;
    bool studio;
    bool link;
};

// The connection is offered only when the school ends the event but no approved state is present.
// With approval, or without that control, the plain instruction is enough. The relay test hides
// the Studio, as its cloud broadcast is ended in another console.
TEST_F(WorkspaceSheetsTest, TheYouTubeEndingOffersTheStudioAndTheConnectionWhereTheyApply) {
    const std::string plain =
        "End the event in YouTube Studio first. Stopping sending alone leaves the event open.";
    const std::vector<EndingCase> cases = {
        {"no school control", false, false, false, plain, true, false},
        {"school control approved", false, true, true, plain, true, false},
        {"school control, no state", false, true, false,
         "YouTube ending is not connected for this session. End the event in YouTube Studio "
         "first. Stopping sending alone leaves the event open.",
         true, true},
        {"relay test", true, false, false,
         "End the cloud broadcast in its console first. Stopping this computer alone does not end "
         "the "
         "cloud event.",
         false, false},
    };
    for (const EndingCase& c : cases) {
        ModelHarness h;
        h.relayTestMode = c.relay;
        h.youtube->supports = c.schoolEnds;
        h.youtube->schoolEnds = c.schoolEnds;
        if (!c.relay) h.loadCode("12345");
        if (c.approved) setForTest(h.model().youtube().youtubeState(), approvedState());
        QuelvoModel& model = h.model();
        // Built directly and not through the layer, so no window holds it. Its callback refers to
        // the model, which is declared earlier in the loop body and so outlives the sheet.
        ManualBroadcastEndSheet sheet(
            model.output(),
            {model.broadcast(), model.program(), model.output(), model.loading(), model.checks(),
             model.youtube()},
            [&model] { model.desktop().openYouTubeStudio(); }, nullptr);
        EXPECT_EQ(sheet.heading().get_text(), "Finish manually") << c.name;
        EXPECT_EQ(std::string(sheet.instruction().get_text()), c.instruction) << c.name;
        EXPECT_EQ(sheet.openStudio().get_visible(), c.studio) << c.name;
        EXPECT_EQ(sheet.connectEnding().get_visible(), c.link) << c.name;
        EXPECT_FALSE(sheet.stopSending().get_visible()) << c.name;
        // Not started, nothing to confirm yet.
        EXPECT_FALSE(sheet.confirm().get_sensitive()) << c.name;
        h.model().output().noteBroadcastStarted();
        EXPECT_TRUE(sheet.confirm().get_sensitive()) << c.name;
        if (c.link) {
            Gtk::Window window;
            // Only the case with the link is drawn. The sheet is a local that the window does not
            // own, so it is detached again before the window is destroyed.
            window.set_child(sheet);
            window.present();
            ASSERT_TRUE(iterateUntil([&] { return sheet.get_width() > 0; }));
            screenshot(window, "sheet-manual-end-not-connected");
            window.unset_child();
            window.destroy();
        }
    }
}

TEST_F(WorkspaceSheetsTest, ReadinessClosesOnlyOnceTheModelTookIt) {
    harness.loadCode("12345");
    harness.runWithAppliedInputs();
    build();
    view.showReadinessConfirmation.assign(true);
    ReadinessConfirmationSheet* sheet = content<ReadinessConfirmationSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->confirm().get_sensitive());
    EXPECT_TRUE(sheet->endingMethod().get_visible());
    EXPECT_EQ(sheet->confirm().get_label(), "Confirmed — ready");
    const PreflightChecks& checks = harness.model().checks();
    // The passed checks are what enable the button. They are set directly, without running the
    // checks themselves.
    setForTest(checks.checksPassed(), true);
    ASSERT_TRUE(sheet->confirm().get_sensitive());
    ASSERT_TRUE(iterateUntil([&] { return shown()->get_width() > 0; }));
    screenshot(*shown(), "sheet-readiness");
    // While the model is busy it does not take the confirmation: the sheet stays.
    setForTest(harness.model().program().busy(), true);
    // The button was enabled when last checked, so this click tests the model's refusal. The sheet
    // closes on the model's acceptance and not on the press, otherwise the operator would believe
    // in a confirmation that was never recorded.
    click(sheet->confirm());
    EXPECT_FALSE(checks.preflightConfirmed().get());
    EXPECT_TRUE(view.showReadinessConfirmation.get());
    EXPECT_EQ(content<ReadinessConfirmationSheet>(), sheet);
    setForTest(harness.model().program().busy(), false);
    // The same sheet is used again once the model is free, so a refused press costs the operator
    // nothing but a second one.
    click(sheet->confirm());
    EXPECT_TRUE(checks.preflightConfirmed().get());
    EXPECT_FALSE(view.showReadinessConfirmation.get());
    EXPECT_EQ(shown(), nullptr);
}

// A rehearsal has no event to end, so the choice of ending method is hidden while the confirming
// button keeps its words. The sheet is read without ever being put in a window.
TEST_F(WorkspaceSheetsTest, ALocalRehearsalConfirmsWithoutAnEndingMethod) {
    harness.model().broadcast().selectScoringRehearsal();
    QuelvoModel& model = harness.model();
    ReadinessConfirmationSheet sheet(
        {model.broadcast(), model.inputs(), model.program(), model.checks(), model.youtube()},
        model.checklist(), nullptr, view);
    EXPECT_FALSE(sheet.endingMethod().get_visible());
    EXPECT_EQ(sheet.confirm().get_label(), "Confirmed — ready");
}

TEST_F(WorkspaceSheetsTest, ResetAndNewBroadcastChangesNothingWhileTheProgramRuns) {
    harness.loadCode("12345");
    harness.runWithAppliedInputs();
    build();
    BroadcastState& b = harness.model().broadcast();
    // The event counts as ended, so the running program is the one thing left that holds the reset
    // back.
    harness.model().youtube().confirmEnded();
    view.confirmNextBroadcast.assign(true);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->confirmButton().get_label(), "Reset & New Broadcast");
    // The dialog closes and lowers its flag even though the reset is refused. What shows the
    // refusal is the game still being loaded and no new broadcast being opened.
    click(dialog()->confirmButton());
    EXPECT_FALSE(view.confirmNextBroadcast.get());
    EXPECT_TRUE(b.hasLoadedSession());
    EXPECT_FALSE(view.showNewBroadcast.get());
    // Stopped and finished, it clears the game and opens the new broadcast.
    harness.report(EngineStatus{});
    // Checks the ground for the second attempt: a default engine status, together with the ending
    // confirmed earlier, finishes the checklist. Without this, a failed reset below could not be
    // told from a wrong setup.
    ASSERT_TRUE(harness.model().checks().checklistFinished());
    view.confirmNextBroadcast.assign(true);
    click(dialog()->confirmButton());
    EXPECT_FALSE(b.hasLoadedSession());
    EXPECT_TRUE(view.showNewBroadcast.get());
    // The confirmation has closed by now, so the new broadcast's sheet can be shown without
    // waiting behind it.
    EXPECT_NE(dynamic_cast<ModalSheet*>(shown()), nullptr);
}

}  // namespace
}  // namespace quelvo::window_test
