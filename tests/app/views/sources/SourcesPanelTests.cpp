/*
 * Runs the whole sources panel on a model with a scripted engine and follows an input choice from
 * click to restart. A chip click changes InputSettings at once, the status labels show how that
 * differs from the inputs in use, and the Apply button runs a window action that starts the engine
 * with the new choice. runWithAppliedInputs() leaves the engine's list of starts empty, so an
 * entry found later comes from applying. Refusals are checked the other way round: the list stays
 * empty and, where the model explains itself, a notice appears.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "views/sources/SourcesPanel.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class SourcesPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        harness.devices->video = {
            {"usb-1", "Desk camera"}, {"usb-2", "Gym camera"}, {"usb-3", "Balcony camera"}};
        harness.devices->audio = {{"mic-1", "USB mixer"}, {"mic-2", "HDMI audio"}};
        QuelvoModel& model = harness.model();
        actions =
            std::make_unique<BroadcastActions>(model, nullptr, harness.window.showScorekeeper);
        // The panel gets only the name of the apply action, so its button depends on the window
        // carrying the action group. The group is built from `actions` and is declared after it,
        // so it is destroyed first.
        installed = std::make_unique<TestWindowActions>(window, *actions);
        panel = std::make_unique<SourcesPanel>(
            model.inputs(), model.program(),
            BroadcastWindowActions::detailedName(BroadcastAction::applyInputs), view);
        window.set_child(*panel);
        window.set_default_size(820, 900);
        window.present();
    }
    void TearDown() override {
        // The panel goes first, while the model, the view state and the actions are still there.
        window.unset_child();
        panel.reset();
        window.destroy();
    }
    InputSettings& inputs() { return harness.model().inputs(); }
    // The chip of `chips` whose identifier is `id`.
    SourceSelectionChip& chipFor(SourceChips& chips, const std::string& id) {
        // Positions shift when another slot takes a device or one goes missing, so tests look
        // chips up by identifier.
        for (std::size_t i = 0; i < chips.size(); ++i) {
            if (chips.chipID(i) == id) return chips.chip(i);
        }
        // A miss is recorded as a failure, but some reference has to be returned, so the test
        // carries on with chip 0.
        ADD_FAILURE() << "no chip " << id;
        return chips.chip(0);
    }
    // Keeps the order of the row, so a comparison also checks where the warning chip stands.
    std::vector<std::string> chipIDs(SourceChips& chips) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < chips.size(); ++i) ids.push_back(chips.chipID(i));
        return ids;
    }

    // The apply-inputs action may run now, and the Apply button takes presses.
    void expectApplyFollows(const char* situation, bool enabled) {
        SCOPED_TRACE(situation);
        // Action and button are held to the same expected value, so a button that no longer
        // follows its action fails here.
        EXPECT_EQ(installed->group().get_action_enabled("apply-inputs"), enabled);
        EXPECT_EQ(panel->applyButton().get_sensitive(), enabled);
    }

    // The panel is built on this model and on `view`, so both are declared ahead of it and outlive
    // it.
    ModelHarness harness;
    WorkspaceViewState view;
    Gtk::Window window;
    std::unique_ptr<BroadcastActions> actions;
    std::unique_ptr<TestWindowActions> installed;
    std::unique_ptr<SourcesPanel> panel;
};

TEST_F(SourcesPanelTest, StoppedTheInputsWaitOnStandby) {
    inputs().setAudioID("mic-1");
    EXPECT_EQ(panel->applyLabel().get_text(), "Inputs on standby");
    EXPECT_TRUE(panel->applyLabel().has_css_class("quelvo-secondary"));
    EXPECT_FALSE(panel->applyButton().get_visible());
    EXPECT_FALSE(panel->pendingLine().get_visible());
    for (CameraSlot slot : CameraSlots::allCases) {
        EXPECT_FALSE(panel->camera(slot).status().get_visible());
    }
    // A chosen microphone waits as "Standby" while the program is stopped; ambient, with no
    // device, reads "Off".
    EXPECT_EQ(panel->commentary().status().get_text(), "Standby");
    EXPECT_EQ(panel->ambient().status().get_text(), "Off");
    EXPECT_EQ(panel->commentary().status().get_tooltip_text(),
              "Ready means the selected input is applied and delivering audio samples. Mute and "
              "gain are separate mix controls.");
    // The chip for no device is worded by slot: camera one falls back to the test slate, camera
    // two is simply off, and commentary has no input.
    EXPECT_EQ(panel->camera(CameraSlot::one).chips().chip(0).text().get_text(), "Test slate");
    EXPECT_TRUE(panel->camera(CameraSlot::one).chips().chip(0).look().selected);
    EXPECT_EQ(panel->camera(CameraSlot::two).chips().chip(0).text().get_text(), "Off");
    EXPECT_EQ(panel->commentary().chips().chip(0).text().get_text(), "No input");
    screenshot(*panel, "sources-stopped");
}

TEST_F(SourcesPanelTest, AChangedCameraWaitsToBeAppliedAndThenRuns) {
    // Chosen before the program runs, so this camera counts as applied and leaves nothing pending.
    inputs().setVideoID("usb-1");
    harness.runWithAppliedInputs();
    EXPECT_EQ(panel->applyLabel().get_text(), "Inputs active");
    EXPECT_TRUE(panel->applyLabel().has_css_class("quelvo-success"));
    EXPECT_EQ(panel->applyButton().get_label(), "Applied");
    EXPECT_FALSE(panel->applyButton().get_sensitive());
    EXPECT_EQ(panel->camera(CameraSlot::one).status().get_text(), "LIVE");

    // The click changes the setting straight away, but the engine keeps its current inputs until
    // Apply is pressed.
    click(chipFor(panel->camera(CameraSlot::two).chips(), "usb-2"));
    EXPECT_EQ(inputs().secondaryVideoID().get(), "usb-2");
    const Gtk::Label& status = panel->camera(CameraSlot::two).status();
    EXPECT_EQ(status.get_text(), "Not applied");
    EXPECT_TRUE(status.has_css_class("quelvo-attention"));
    EXPECT_EQ(panel->applyLabel().get_text(), "Changes not applied");
    EXPECT_EQ(panel->applyButton().get_label(), "Apply input changes");
    EXPECT_TRUE(panel->applyButton().get_sensitive());
    EXPECT_EQ(panel->pendingLine().get_text(),
              "Camera 2 · Current inputs stay in use until you apply.");

    // The device stays the same; a new capture format alone is enough to list Camera 1 as changed.
    panel->camera(CameraSlot::one).formatPicker().set_selected(1);
    EXPECT_EQ(inputs().videoMode().get(), VideoInputMode::hd1080p60);
    click(chipFor(panel->ambient().chips(), "mic-2"));
    // The line follows the order of the slots and not that of the edits, which were Camera 2,
    // Camera 1, Ambient.
    EXPECT_EQ(panel->pendingLine().get_text(),
              "Camera 1, Camera 2, Ambient · Current inputs stay in use until you apply.");
    screenshot(*panel, "sources-changes-not-applied");

    // Applying goes on after the click returns, so the test waits for the engine start to be
    // logged.
    click(panel->applyButton());
    ASSERT_TRUE(harness.settleUntil([&] { return !harness.engine->starts.empty(); }));
    EXPECT_EQ(harness.engine->starts.back().secondaryVideo, "usb-2");
    // The start alone does not finish applying. The test reports a healthy status and then waits
    // for the flag to clear before it reads the labels.
    harness.report(harness.healthyStatus());
    ASSERT_TRUE(
        harness.settleUntil([&] { return !harness.model().program().applyingInputs().get(); }));
    EXPECT_EQ(panel->applyLabel().get_text(), "Inputs active");
    EXPECT_FALSE(panel->pendingLine().get_visible());
    // Applied and healthy reads "Ready" here, whereas camera one read "LIVE" above.
    EXPECT_EQ(panel->camera(CameraSlot::two).status().get_text(), "Ready");
    screenshot(*panel, "sources-inputs-active");
}

TEST_F(SourcesPanelTest, ADeviceChosenInOneSlotIsOfferedInNoOther) {
    // Camera two still lists its own device, while the other two slots lose it.
    inputs().setSecondaryVideoID("usb-2");
    EXPECT_EQ(chipIDs(panel->camera(CameraSlot::one).chips()),
              (std::vector<std::string>{"", "usb-1", "usb-3"}));
    EXPECT_EQ(chipIDs(panel->camera(CameraSlot::two).chips()),
              (std::vector<std::string>{"", "usb-1", "usb-2", "usb-3"}));
    EXPECT_EQ(chipIDs(panel->camera(CameraSlot::three).chips()),
              (std::vector<std::string>{"", "usb-1", "usb-3"}));
    // With usb-2 gone, camera two shows "Off", the two remaining cameras and a warning chip for
    // its lost choice, which makes four with the warning at index 3.
    harness.devices->video = {{"usb-1", "Desk camera"}, {"usb-3", "Balcony camera"}};
    click(panel->refreshDevices());
    SourceChips& two = panel->camera(CameraSlot::two).chips();
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two.chip(3).text().get_text(), "Camera unavailable / already used");
    EXPECT_TRUE(two.chip(3).look().selected);
}

TEST_F(SourcesPanelTest, AmbientCannotTakeTheCommentaryDevice) {
    // Ambient takes the microphone first and commentary second, yet commentary keeps it. Ambient
    // holds on to the identifier, but mic-1 moves from the offered devices to a warning chip at
    // the end.
    inputs().setAmbientID("mic-1");
    inputs().setAudioID("mic-1");
    SourceChips& ambient = panel->ambient().chips();
    EXPECT_EQ(chipIDs(ambient), (std::vector<std::string>{"", "mic-2", "mic-1"}));
    EXPECT_EQ(ambient.chip(2).text().get_text(), "Device unavailable / already used");
    EXPECT_TRUE(ambient.chip(2).look().unavailable);
    harness.runWithAppliedInputs();
    // A changed camera gives Apply something to do, so the press gets as far as the check for a
    // shared device.
    inputs().setVideoID("usb-1");
    click(panel->applyButton());
    // Queued work is run to its end first; otherwise an empty list could just mean that the start
    // had not happened yet.
    harness.main.runUntilIdle();
    EXPECT_TRUE(harness.engine->starts.empty());
    EXPECT_EQ(harness.model().notices().of(NoticeSource::program),
              "Choose different devices for Ambient and Commentator 1.");
}

TEST_F(SourcesPanelTest, MovingACameraBetweenSlotsWhileRunningIsRefused) {
    inputs().setSecondaryVideoID("usb-2");
    harness.runWithAppliedInputs();
    // Camera two has to give up usb-2 first, because camera one does not offer a device that
    // another slot holds. No device is chosen twice after both clicks; the refusal comes from
    // usb-2 changing slots against the running inputs.
    click(chipFor(panel->camera(CameraSlot::two).chips(), "usb-3"));
    click(chipFor(panel->camera(CameraSlot::one).chips(), "usb-2"));
    click(panel->applyButton());
    harness.main.runUntilIdle();
    EXPECT_TRUE(harness.engine->starts.empty());
    EXPECT_EQ(harness.model().notices().of(NoticeSource::program),
              "Stop the program before moving devices between camera slots. Use camera buttons "
              "for live cuts.");
}

TEST_F(SourcesPanelTest, OnlyAWiredCameraHasACaptureFormat) {
    // A paired phone, listed after the wired cameras.
    std::vector<CaptureDevice> cameras = inputs().videos().get();
    // Added to the model's list directly, since the harness's device list stands for wired cameras
    // here. The name contains tags, which the chip must show as plain text.
    cameras.push_back({"lan:phone/1", "Phone <b>1</b>"});
    setForTest(inputs().videos(), cameras);
    CameraSourceRow& one = panel->camera(CameraSlot::one);
    // With no camera chosen there is no format to pick, so the row is hidden, as it is for the
    // phone below.
    EXPECT_FALSE(one.formatRow().get_visible());
    inputs().setVideoID("usb-1");
    EXPECT_TRUE(one.formatRow().get_visible());
    EXPECT_EQ(accessibleMismatch(one.formatPicker(), Gtk::Accessible::Property::LABEL,
                                 "Camera 1 capture format"),
              "");
    click(chipFor(one.chips(), "lan:phone/1"));
    EXPECT_EQ(inputs().videoID().get(), "lan:phone/1");
    EXPECT_FALSE(one.formatRow().get_visible());
    EXPECT_EQ(chipFor(one.chips(), "lan:phone/1").text().get_text(), "Phone <b>1</b>");
}

TEST_F(SourcesPanelTest, ChangingCameraTwoHidesTheInset) {
    inputs().setSecondaryVideoID("usb-2");
    harness.runWithAppliedInputs();
    inputs().setPiPVisible(true);
    // Makes sure that the inset is showing; without this, the last check would also pass if it had
    // never appeared.
    ASSERT_TRUE(inputs().pipVisible().get());
    // Nothing is applied in this test: choosing another camera is enough to hide the inset.
    click(chipFor(panel->camera(CameraSlot::two).chips(), "usb-3"));
    EXPECT_FALSE(inputs().pipVisible().get());
}

TEST_F(SourcesPanelTest, NothingChosenAndRunningReadsTestSlateActive) {
    harness.runWithAppliedInputs();
    EXPECT_EQ(panel->applyLabel().get_text(), "Test slate active");
    EXPECT_EQ(panel->applyButton().get_label(), "Applied");
    EXPECT_FALSE(panel->applyButton().get_sensitive());
}

// The Apply button names the window's apply-inputs action, which weighs what may hold applying
// back: the button takes presses exactly while the action may run.
TEST_F(SourcesPanelTest, TheApplyButtonTakesPressesExactlyWhileTheApplyInputsActionMayRun) {
    // A choice made while stopped does not enable the action, as there are no running inputs to
    // replace.
    inputs().setVideoID("usb-1");
    expectApplyFollows("stopped", false);
    harness.runWithAppliedInputs();
    expectApplyFollows("applied and healthy", false);
    EngineStatus failing = harness.healthyStatus();
    failing.signal(CameraSlot::one).healthy = false;
    harness.report(failing);
    // Applying the same inputs again is how a failing camera recovers.
    expectApplyFollows("applied, camera failing", true);
    // Back to healthy, so that in the table below only the waiting change can enable the action.
    harness.report(harness.healthyStatus());

    inputs().setSecondaryVideoID("usb-2");
    QuelvoModel& model = harness.model();
    struct Case {
        const char* name;
        std::function<void(bool)> hold;
        bool enabled;
    };
    // The first row holds nothing back and shows that the waiting change enables the action. The
    // other rows each switch on one condition that must disable it despite that change.
    const Case cases[] = {
        {"changes waiting", [](bool) {}, true},
        {"program busy", [&](bool on) { setForTest(model.program().busy(), on); }, false},
        {"output starting", [&](bool on) { setForTest(model.output().outputStarting(), on); },
         false},
        {"checks running", [&](bool on) { setForTest(model.checks().checksRunning(), on); }, false},
        {"update session", [&](bool on) { model.broadcast().setUpdateSessionActive(on); }, false},
    };
    for (const Case& c : cases) {
        c.hold(true);
        // No main loop turn comes between, so action and button have to follow the model at once.
        expectApplyFollows(c.name, c.enabled);
        // Released before the next row, so that each result rests on one condition.
        c.hold(false);
    }
}

// Running the action is pressing the button, checked again when it runs.
TEST_F(SourcesPanelTest, TheApplyInputsActionAppliesTheChoiceAsAPressDoes) {
    harness.runWithAppliedInputs();
    click(chipFor(panel->camera(CameraSlot::two).chips(), "usb-2"));
    // An update session disables the action, so activating it by name must do nothing, just as a
    // press would.
    harness.model().broadcast().setUpdateSessionActive(true);
    // GTK looks for the "win" group on the panel and then up through its parents, and finds it on
    // the window.
    panel->activate_action("win.apply-inputs");
    harness.main.runUntilIdle();
    EXPECT_TRUE(harness.engine->starts.empty());
    harness.model().broadcast().setUpdateSessionActive(false);
    // The same activation now goes through with the choice made earlier, so the refused attempt
    // did not discard it.
    panel->activate_action("win.apply-inputs");
    ASSERT_TRUE(harness.settleUntil([&] { return !harness.engine->starts.empty(); }));
    EXPECT_EQ(harness.engine->starts.back().secondaryVideo, "usb-2");
}

TEST_F(SourcesPanelTest, TheHeaderButtonsAskForNearbyCamerasAndListDevicesAgain) {
    click(panel->nearbyCameras());
    // The button only sets a flag in the shared view state, and that flag is what is checked here.
    EXPECT_TRUE(view.showNearbyCameras.get());
    // The panel learns of a new device only after a refresh. The commentary row then has "No
    // input" and three microphones, with the new one at index 3.
    harness.devices->audio.push_back({"mic-3", "Gym / PA <feed>"});
    click(panel->refreshDevices());
    SourceChips& commentary = panel->commentary().chips();
    ASSERT_EQ(commentary.size(), 4u);
    EXPECT_EQ(commentary.chip(3).text().get_text(), "Gym / PA <feed>");
}

}  // namespace
}  // namespace quelvo::window_test
