/*
 * Runs a PictureInPictureSection against the harness model and a scripted engine. Clicks on the
 * row, the corner cells and the source chips go in through the widgets, and the results are read
 * back from the model's inputs, the recorded engine calls and the shared view state. That view
 * state holds which overlay editor is open, so opening this section replaces another editor and
 * picking a corner closes it. What the row says about the inset follows the engine's reported
 * status, not the request.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../WindowDoubles.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "views/overlays/PictureInPictureSection.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class PictureInPictureSectionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Two devices for more than two slots: a test can fill slots one and two and still have
        // slot three without a device.
        harness.devices->video = {{"usb-1", "Desk camera"}, {"usb-2", "Gym camera"}};
        // Built here rather than as a plain member because it needs the harness model and the view
        // state first.
        section = std::make_unique<PictureInPictureSection>(harness.model().inputs(),
                                                            harness.model().program(), view);
        window.set_child(*section);
        window.set_default_size(240, 200);
        window.present();
    }
    void TearDown() override {
        window.unset_child();
        // The section goes after it leaves the window and while the harness and view state it was
        // built from still exist.
        section.reset();
        window.destroy();
    }
    void open() { view.overlayEditor.assign(OverlayEditor::pip); }
    // Cameras in slots one and two, applied and healthy, camera one on program.
    void runTwoCameras() {
        harness.model().inputs().setVideoID("usb-1");
        harness.model().inputs().setSecondaryVideoID("usb-2");
        harness.runWithAppliedInputs();
    }
    // Returns an empty string when the row's accessible value equals the text.
    std::string rowValue(const std::string& text) {
        return accessibleMismatch(section->row(), Gtk::Accessible::Property::VALUE_TEXT, text);
    }

    ModelHarness harness;
    WorkspaceViewState view;
    Gtk::Window window;
    std::unique_ptr<PictureInPictureSection> section;
};

TEST_F(PictureInPictureSectionTest, TheRowOpensTheEditorInPlaceOfAnotherOne) {
    view.overlayEditor.assign(OverlayEditor::scoreboard);
    EXPECT_FALSE(section->picker().get_visible());
    EXPECT_EQ(rowValue("Hidden, collapsed"), "");
    click(section->row());
    EXPECT_EQ(view.overlayEditor.get(), OverlayEditor::pip);
    EXPECT_TRUE(section->picker().get_visible());
    EXPECT_TRUE(section->sourceRow().get_visible());
    EXPECT_EQ(rowValue("Hidden, expanded"), "");
    click(section->row());
    // A second click on the row closes the editor and leaves none open; the scoreboard editor does
    // not come back.
    EXPECT_EQ(view.overlayEditor.get(), std::nullopt);
}

TEST_F(PictureInPictureSectionTest, WithOnlyTheLiveCameraReadyTheInsetCannotBeShown) {
    harness.model().inputs().setVideoID("usb-1");
    harness.runWithAppliedInputs();
    open();
    // Slot one is already the live picture and no other slot has a device, so there is nothing to
    // put in the inset.
    for (PiPCorner corner : allPiPCorners) {
        EXPECT_FALSE(section->picker().cell(corner).is_sensitive());
    }
    EXPECT_EQ(section->row().detail().get_text(), "Hidden");
}

TEST_F(PictureInPictureSectionTest, ACornerShowsTheInsetThereAndClosesTheEditor) {
    runTwoCameras();
    open();
    // Drops the calls made while starting up, so the setPictureInPicture call found below must
    // come from the click.
    harness.engine->calls.clear();
    click(section->picker().cell(PiPCorner::bottomLeft));
    EXPECT_EQ(harness.model().inputs().pipCorner().get(), PiPCorner::bottomLeft);
    EXPECT_TRUE(harness.model().inputs().pipVisible().get());
    // No source was clicked: camera two is the ready one that is not on program.
    EXPECT_EQ(harness.model().inputs().pipCamera().get(), CameraSlot::two);
    EXPECT_EQ(view.overlayEditor.get(), std::nullopt);
    EXPECT_FALSE(harness.engine->callsStartingWith("setPictureInPicture").empty());
    // Requested is not on air: the row names the corner only once the engine shows it.
    EXPECT_EQ(section->row().detail().get_text(), "Hidden");
    // Starts from a healthy status and changes one field, so the row's new text can be put down to
    // pipOnAir.
    EngineStatus status = harness.healthyStatus();
    status.pipOnAir = true;
    harness.report(status);
    EXPECT_EQ(section->row().detail().get_text(), "Bottom left");
    open();
    screenshot(*section, "pip-section-bottom-left");
}

TEST_F(PictureInPictureSectionTest, WhileBusyTheInsetCanBeHiddenButNotShown) {
    runTwoCameras();
    open();
    setForTest(harness.model().program().busy(), true);
    EXPECT_FALSE(section->picker().cell(PiPCorner::topLeft).is_sensitive());
    setForTest(harness.model().program().busy(), false);
    click(section->picker().cell(PiPCorner::topRight));
    ASSERT_TRUE(harness.model().inputs().pipVisible().get());
    // Choosing topRight closed the editor, so it is opened again before the cells are used.
    open();
    setForTest(harness.model().program().busy(), true);
    // Busy blocks showing but not hiding: topLeft was disabled above while the inset was hidden,
    // yet the lit cell stays usable now that it is shown.
    ASSERT_TRUE(section->picker().cell(PiPCorner::topRight).is_sensitive());
    click(section->picker().cell(PiPCorner::topRight));
    EXPECT_FALSE(harness.model().inputs().pipVisible().get());
}

TEST_F(PictureInPictureSectionTest, ASlotWithoutADeviceCannotFeedTheInset) {
    runTwoCameras();
    open();
    SourceSelectionChip& three = section->source(CameraSlot::three);
    EXPECT_FALSE(three.is_sensitive());
    EXPECT_TRUE(section->source(CameraSlot::two).look().selected);
    EXPECT_EQ(accessibleMismatch(section->source(CameraSlot::two), Gtk::Accessible::Property::LABEL,
                                 "PiP source Camera 2"),
              "");
    EXPECT_EQ(section->source(CameraSlot::two).text().get_text(), "2");
    // Clicking the disabled chip must leave the source at camera two.
    click(three);
    EXPECT_EQ(harness.model().inputs().pipCamera().get(), CameraSlot::two);
    // Camera one is on program and can still be chosen as the source; the selection moves, so two
    // is no longer marked.
    click(section->source(CameraSlot::one));
    EXPECT_EQ(harness.model().inputs().pipCamera().get(), CameraSlot::one);
    EXPECT_TRUE(section->source(CameraSlot::one).look().selected);
    EXPECT_FALSE(section->source(CameraSlot::two).look().selected);
}

}  // namespace
}  // namespace quelvo::window_test
