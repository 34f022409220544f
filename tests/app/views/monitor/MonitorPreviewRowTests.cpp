/*
 * Drives a preview row in a real GTK window and checks what its camera tiles and its mixing tile
 * show and do. A test puts settings or an engine status into the model harness, lets the row
 * follow, and reads captions, sensitivity, CSS classes and accessible values. Clicks travel the
 * other way and are read back from the fake feeds, the model or the scripted engine. The row is
 * built once per test over the same model, so a later report changes tiles the test already holds
 * references to. Two closing tests cover how a caption shrinks when its tile is narrow.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../WindowDoubles.hpp"
#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "views/monitor/MonitorPreviewRow.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class MonitorPreviewRowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        ProgramFeeds programFeeds = feeds.feeds();
        feedsHeld = std::make_unique<ProgramFeeds>(programFeeds);
        QuelvoModel& model = harness.model();
        row = std::make_unique<MonitorPreviewRow>(model.program(), model.inputs(), model.content(),
                                                  *feedsHeld);
        window.set_child(*row);
        window.set_default_size(800, 200);
        window.present();
        // Screenshots and border positions need a laid-out row, so a mapped row is not enough: its
        // width must be above zero as well. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(iterateUntil([&] { return row->get_mapped() && row->get_width() > 0; }));
    }
    void TearDown() override {
        // The child leaves the window before the row is deleted, and the row is deleted before the
        // window is destroyed, so the window never holds a row that is gone.
        window.unset_child();
        row.reset();
        window.destroy();
    }

    // Cameras in slots two and three and a microphone, applied and healthy.
    void runWithDevices() {
        InputSettings& inputs = harness.model().inputs();
        inputs.setSecondaryVideoID("usb-cam-2");
        inputs.setThirdVideoID("usb-cam-3");
        inputs.setAudioID("usb-mic");
        harness.runWithAppliedInputs();
    }

    std::string mismatch(Gtk::Widget& widget, const std::string& value) {
        return accessibleMismatch(widget, Gtk::Accessible::Property::VALUE_TEXT, value);
    }

    ModelHarness harness;
    FakeFeeds feeds;
    // Declared before the row: members are destroyed in reverse order, so the feeds and the
    // harness outlive it.
    std::unique_ptr<ProgramFeeds> feedsHeld;
    Gtk::Window window;
    std::unique_ptr<MonitorPreviewRow> row;
};

TEST_F(MonitorPreviewRowTest, StoppedTilesAreUnavailableAndSayWhy) {
    // Only slot two gets a device and the engine is never run, which gives each camera tile its
    // own word: slot one reads Slate, slot two has a device but is stopped, and slot three has
    // none.
    harness.model().inputs().setSecondaryVideoID("usb-cam-2");
    CameraPreviewTile& one = row->camera(CameraSlot::one);
    CameraPreviewTile& two = row->camera(CameraSlot::two);
    EXPECT_EQ(one.word().get_text(), "Slate");
    EXPECT_EQ(two.word().get_text(), "Stopped");
    EXPECT_EQ(row->camera(CameraSlot::three).word().get_text(), "Off");
    EXPECT_FALSE(two.get_sensitive());
    EXPECT_EQ(mismatch(two, "Unavailable"), "");
    EXPECT_EQ(accessibleMismatch(two, Gtk::Accessible::Property::LABEL, "Cut to Camera 2"), "");
    EXPECT_FALSE(row->mixing().get_sensitive());
    EXPECT_EQ(mismatch(row->mixing(), "Not connected"), "");
    screenshot(*row, "preview-row-stopped");
}

TEST_F(MonitorPreviewRowTest, ACameraTileCutsAndTheCutIsMarkedLiveWithTheNextStatus) {
    runWithDevices();
    // Set to true first, so that reading false after the click proves the cut withdrew the request
    // for the waiting screen.
    setForTest(harness.model().content().waitingRequested(), true);
    CameraPreviewTile& two = row->camera(CameraSlot::two);
    ASSERT_TRUE(two.get_sensitive());
    EXPECT_EQ(row->camera(CameraSlot::one).caption().get_text(), "Camera 1 · LIVE");
    click(two);
    // Comparing the whole list also fails if one click asks for two cuts.
    ASSERT_EQ(feeds.cuts, std::vector<CameraSlot>{CameraSlot::two});
    EXPECT_FALSE(harness.model().content().waitingRequested().get());
    // The tile shows the cut only once the engine reports it.
    EXPECT_EQ(two.caption().get_text(), "Camera 2");
    EngineStatus status = harness.healthyStatus();
    status.activeCamera = CameraSlot::two;
    harness.report(status);
    EXPECT_EQ(two.caption().get_text(), "Camera 2 · LIVE");
    EXPECT_EQ(mismatch(two, "On program"), "");
    EXPECT_TRUE(two.has_css_class("on-program"));
    EXPECT_FALSE(row->camera(CameraSlot::one).has_css_class("on-program"));

    // One frame goes to every slot, but only tile two is waited for. The main loop has to run
    // before the frame counts as shown.
    for (CameraSlot slot : CameraSlots::allCases) feeds.publishCamera(slot);
    ASSERT_TRUE(iterateUntil([&] { return two.preview().framesShown() == 1; }));
    screenshot(*row, "preview-row-camera-two-live");
}

// Reached with Tab, the tile on air still shows its red border: the focus ring lies beside it.
TEST_F(MonitorPreviewRowTest, TheFocusedTileOnProgramKeepsItsRedBorder) {
    runWithDevices();
    CameraPreviewTile& one = row->camera(CameraSlot::one);
    ASSERT_TRUE(one.has_css_class("on-program"));
    window.set_focus_visible(true);
    one.grab_focus();
    // Without a window manager the test window is never active, so GTK would not style the
    // focus: the tile is given the states keyboard focus gives it in an active window.
    one.set_state_flags(Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_VISIBLE, false);
    const auto image = screenshot(*row, "preview-row-camera-one-live-focused");
    // The tile's border box, border included.
    graphene_rect_t bounds;
    ASSERT_TRUE(
        gtk_widget_compute_bounds(GTK_WIDGET(one.gobj()), GTK_WIDGET(row->gobj()), &bounds));
    // Bounds are floats relative to the row, the widget the screenshot is taken of, so after
    // truncation they serve directly as pixel positions in the image.
    const int x = int(bounds.origin.x), y = int(bounds.origin.y);
    const int width = int(bounds.size.width), height = int(bounds.size.height);
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. A pixel of 0xFFE01010 gives
    // 224, 16 and 16 and passes; white fails because its green is 255. The margins leave room for
    // shades of red.
    const auto red = [&](int x, int y) {
        const std::uint32_t pixel = pixelAt(image, x, y);
        return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60;
    };
    // Mid-points of the four edges, one pixel inside the 2-pixel border.
    for (auto [px, py] :
         {std::pair{x + 1, y + height / 2}, std::pair{x + width - 2, y + height / 2},
          std::pair{x + width / 2, y + 1}, std::pair{x + width / 2, y + height - 2}}) {
        EXPECT_TRUE(red(px, py)) << px << "," << py << " is " << std::hex << pixelAt(image, px, py);
    }
}

TEST_F(MonitorPreviewRowTest, TheCutRuleIsCheckedAgainAtTheClick) {
    runWithDevices();
    CameraPreviewTile& three = row->camera(CameraSlot::three);
    ASSERT_TRUE(three.get_sensitive());
    // The applied inputs change without a notification: the tile still looks cuttable.
    harness.model().inputs().forgetApplied();
    // The tile was sensitive a moment ago, so an empty cut list means the click itself was refused
    // by a fresh look at the model, not by a disabled widget.
    click(three);
    EXPECT_TRUE(feeds.cuts.empty());
}

TEST_F(MonitorPreviewRowTest, AReplayDisablesEveryCameraAndNamesTheNextOne) {
    runWithDevices();
    EngineStatus status = harness.healthyStatus();
    // Only the replay flag differs from the healthy status, so the active camera stays the same
    // and its caption turns from LIVE to NEXT.
    status.replay.playing = true;
    harness.report(status);
    for (CameraSlot slot : CameraSlots::allCases) {
        SCOPED_TRACE(CameraSlots::title(slot));
        EXPECT_FALSE(row->camera(slot).get_sensitive());
        EXPECT_EQ(row->camera(slot).get_tooltip_text(),
                  "Camera cuts resume after replay. Preview shows the live camera.");
    }
    EXPECT_EQ(row->camera(CameraSlot::one).caption().get_text(), "Camera 1 · NEXT");
    EXPECT_EQ(mismatch(row->camera(CameraSlot::one), "Next live camera"), "");
}

TEST_F(MonitorPreviewRowTest, TheMixingTileMutesAndShowsTheLevel) {
    runWithDevices();
    EngineStatus status = harness.healthyStatus();
    // A linear peak of 1.0 is full scale: 20 · log10(1) = 0, hence 0 dBFS with every capsule both
    // lit and hot.
    status.level.outputPeak = 1.0f;
    harness.report(status);
    AudioPreviewTile& mixing = row->mixing();
    ASSERT_TRUE(mixing.get_sensitive());
    EXPECT_EQ(mismatch(mixing, "0 dBFS"), "");
    for (int i = 0; i < AudioTileState::capsules; ++i) {
        EXPECT_TRUE(mixing.capsule(i).has_css_class("lit"));
        EXPECT_TRUE(mixing.capsule(i).has_css_class("hot"));
    }
    screenshot(*row, "preview-row-full-scale");

    click(mixing);
    EXPECT_TRUE(harness.model().inputs().muted().get());
    EXPECT_EQ(mixing.caption().get_text(), "Mixing · Muted");
    EXPECT_EQ(mismatch(mixing, "Muted"), "");
    EXPECT_EQ(accessibleMismatch(mixing, Gtk::Accessible::Property::LABEL, "Unmute mixing"), "");
    // No quieter status has been reported since the peak of 1.0, so the capsule goes dark because
    // of the mute alone.
    EXPECT_FALSE(mixing.capsule(0).has_css_class("lit"));
    EXPECT_TRUE(mixing.speaker().has_css_class("muted"));
    // Only the latest call counts here, since starting the engine may have issued earlier ones
    // with the same prefix.
    EXPECT_EQ(harness.engine->callsStartingWith("setAudio").back(), "setAudio 0 true false 0");
}

TEST_F(MonitorPreviewRowTest, NonFinitePeaksReadAsSilence) {
    runWithDevices();
    // NaN compares false with everything, infinity lies above any upper limit and -3 lies below
    // zero. All three must land on the -60 dBFS floor; infinity in particular must not read as
    // full scale.
    for (float peak :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0f}) {
        SCOPED_TRACE(peak);
        EngineStatus status = harness.healthyStatus();
        status.level.outputPeak = peak;
        harness.report(status);
        EXPECT_EQ(mismatch(row->mixing(), "-60 dBFS"), "");
        EXPECT_FALSE(row->mixing().capsule(0).has_css_class("lit"));
    }
}

}  // namespace
}  // namespace quelvo::window_test

namespace quelvo::window_test {
namespace {

TEST(TileCaptionTest, AWideTextShrinksToSevenTenthsBeforeItIsCut) {
    struct Case {
        int natural, available;
        double scale;
    };
    // The scale is available / natural, held between 0.7 and 1. A text of 80 in 100 is not
    // enlarged; 100 in 80 gives 0.8; 100 in 40 would give 0.4 and stays at 0.7, so the rest is
    // cut. No width at all gives 1 rather than the minimum.
    const Case cases[] = {{80, 100, 1},   {100, 100, 1},  {100, 80, 0.8},
                          {100, 70, 0.7}, {100, 40, 0.7}, {100, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_DOUBLE_EQ(TileCaption::scaleToFit(c.natural, c.available), c.scale);
    }
}

TEST_F(MonitorPreviewRowTest, TheLiveCaptionShrinksInANarrowTile) {
    harness.runWithAppliedInputs();
    // Five tiles in 500 points: "Camera 1 · LIVE" is wider than its tile.
    window.set_default_size(500, 100);
    const TileCaption& caption = row->camera(CameraSlot::one).caption();
    ASSERT_EQ(caption.get_text(), "Camera 1 · LIVE");
    // The new size reaches the caption only when GTK lays the window out again, so the loop runs
    // until the scale drops below 1.
    EXPECT_TRUE(iterateUntil([&] { return caption.scale() < 1; }, 5));
    EXPECT_GE(caption.scale(), TileCaption::minimumScale);
}

}  // namespace
}  // namespace quelvo::window_test
