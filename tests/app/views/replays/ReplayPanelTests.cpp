/*
 * Checks the replay panel against an engine double whose state changes only when a test reports a
 * status. A click or drop is judged by where it arrives: captures and imports in the engine's call
 * log, play, reset and return in the feeds double, refusals in the operator notices. Because a
 * click does not move the status by itself, a test reports the state that would follow before it
 * checks the panel again.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/ReplayControls.hpp"
#include "peers/TemporaryFolder.hpp"
#include "views/replays/ReplayPanel.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;
using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

// A small PNG still the importer would take.
std::filesystem::path writeStill(const std::filesystem::path& folder) {
    auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, 64, 36);
    auto cairo = Cairo::Context::create(surface);
    cairo->set_source_rgb(0.9, 0.5, 0.1);
    cairo->paint();
    const auto file = folder / "still.png";
    surface->write_to_png(file.string());
    return file;
}

class ReplayPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        panel = std::make_unique<ReplayPanel>(harness.model().program(), harness.model().replays(),
                                              view, programFeeds, replayPlayback());
        window.set_child(*panel);
        window.set_default_size(230, 260);
        window.present();
    }
    // The panel is taken out of the window and destroyed before the window is, while the model,
    // feeds and view state it was given still exist.
    void TearDown() override {
        window.unset_child();
        panel.reset();
        window.destroy();
    }
    // Each status starts afresh from a healthy engine with a full buffer, so nothing carries over
    // from an earlier report. The change runs last and can override any of it, including the
    // buffer.
    EngineStatus status(std::function<void(ReplayStatus&)> change = [](ReplayStatus&) {}) {
        EngineStatus s = harness.healthyStatus();
        s.replay.bufferedSeconds = ReplayStatus::maximumBufferedSeconds;
        change(s.replay);
        return s;
    }
    // Without an argument this reports a running engine that has no clip, which is also how a test
    // makes an earlier clip vanish.
    void report(std::function<void(ReplayStatus&)> change = [](ReplayStatus&) {}) {
        harness.report(status(std::move(change)));
    }
    // Only the path goes into the status; no such file is made, so tests that use it check routing
    // and captions, not media.
    static void withClip(ReplayStatus& replay) { replay.clipURL = "/recordings/Replay-1.mov"; }
    // Takes a list so that empty drops and drops of several files can be tried as well.
    bool drop(const std::vector<std::string>& uris) {
        return dropFiles(*panel->dropTarget(), uris);
    }
    static std::string uriOf(const std::filesystem::path& path) {
        return Glib::filename_to_uri(path.string());
    }
    std::vector<std::string> imports() const {
        return harness.engine->callsStartingWith("importReplay");
    }
    const std::optional<std::string>& notice() {
        return harness.model().notices().of(NoticeSource::replays);
    }
    // Runs the GTK loop and the model's executor until `done` holds.
    bool settle(const std::function<bool()>& done) { return settleWith(harness.main, done); }

    ModelHarness harness;
    FakeFeeds feedsDouble;
    // Must follow feedsDouble, which its initialiser calls.
    ProgramFeeds programFeeds = feedsDouble.feeds();
    WorkspaceViewState view;
    Gtk::Window window;
    std::unique_ptr<ReplayPanel> panel;
    peers::TemporaryFolder folder;
};

TEST_F(ReplayPanelTest, CaptureThenPlayThenReturnThenResetGoWhereTheyBelong) {
    report();
    EXPECT_EQ(panel->caption().get_text(), "Capture");
    EXPECT_EQ(panel->replayCaption().get_text(),
              "Capture broadcast or drop a video (30s max) or JPG/PNG");
    EXPECT_FALSE(panel->reset().get_visible());
    screenshot(*panel, "ReplayPanel-idle");
    click(panel->primary());
    // No option was chosen, so the call carries the model's defaults, 8 seconds at 70 percent,
    // after the recording folder.
    EXPECT_EQ(
        harness.engine->callsStartingWith("captureReplay"),
        (std::vector<std::string>{"captureReplay " + harness.recordingRoot.string() + " 8 70"}));

    // The capture click left the status alone, so the capturing state is reported by hand.
    report([](ReplayStatus& r) { r.capturing = true; });
    EXPECT_TRUE(panel->spinner().get_visible());
    EXPECT_FALSE(panel->primary().is_visible());
    EXPECT_EQ(panel->caption().get_text(), "Capturing…");
    EXPECT_FALSE(panel->optionsButton().is_sensitive());
    EXPECT_FALSE(panel->clipMenu().is_sensitive());
    screenshot(*panel, "ReplayPanel-capturing");

    report([](ReplayStatus& r) {
        withClip(r);
        r.capturedOptions = ReplayOptions{Duration::eight, Speed::slow};
    });
    EXPECT_EQ(panel->caption().get_text(), "Play replay");
    EXPECT_TRUE(panel->reset().get_visible());
    EXPECT_TRUE(panel->previewButton().is_sensitive());
    screenshot(*panel, "ReplayPanel-clip");
    // Both clicks work on the same reported clip: playing does not change the status here, so the
    // reset button is still there to press.
    click(panel->primary());
    click(panel->reset());

    report([](ReplayStatus& r) {
        withClip(r);
        r.playing = true;
        // Remaining time is rounded up: 6.4 seconds shows as 7s, where rounding to the nearest
        // would give 6s.
        r.remainingSeconds = 6.4;
    });
    EXPECT_EQ(
        accessibleMismatch(panel->primary(), Gtk::Accessible::Property::LABEL, "Return to live"),
        "");
    EXPECT_EQ(panel->replayCaption().get_text(), "REPLAY · 7s · commentary stays live");
    EXPECT_FALSE(panel->reset().get_visible());
    screenshot(*panel, "ReplayPanel-playing");
    click(panel->primary());
    // The log keeps the order of the clicks, so this also shows that each button sent one call and
    // nothing more.
    EXPECT_EQ(feedsDouble.replayCalls,
              (std::vector<std::string>{"playReplay", "resetReplay", "returnToLive"}));
    // Only the capture went through the model.
    EXPECT_EQ(harness.engine->callsStartingWith("captureReplay").size(), 1u);
}

TEST_F(ReplayPanelTest, TheTenSecondReplayWaitsUntilEightSecondsAreBuffered) {
    harness.model().replays().setReplayOptions({Duration::ten, Speed::slow});
    harness.report([&] {
        EngineStatus s = status();
        // Ten seconds are 8 before the press and 2 after it, so only 8 must be buffered. With 5.2
        // there, 2.8 are lacking, shown as 3s.
        s.replay.bufferedSeconds = 5.2;
        return s;
    }());
    EXPECT_FALSE(panel->primary().is_sensitive());
    EXPECT_EQ(panel->replayCaption().get_text(), "Buffering · 3s");
    EXPECT_EQ(panel->primary().get_tooltip_text(),
              "Capture 8 seconds before and 2 seconds after your press.");
    EXPECT_EQ(panel->state().optionsLabel, "10s · 70%");
    report();
    EXPECT_TRUE(panel->primary().is_sensitive());
}

TEST_F(ReplayPanelTest, WhileTheEngineIsStoppedTheCaptionIsLeftOut) {
    // A default status describes an engine that is not running, unlike the healthy one from
    // status().
    harness.report(EngineStatus{});
    EXPECT_FALSE(panel->replayCaption().get_visible());
    EXPECT_FALSE(panel->primary().is_sensitive());
}

TEST_F(ReplayPanelTest, TheOptionsPopoverWritesTheNextCaptureIntoTheModel) {
    report();
    click(panel->optionsButton());
    EXPECT_TRUE(view.showReplayOptions.get());
    // The flag changes with the click, but the popover is mapped only once the GTK loop has run.
    EXPECT_TRUE(iterateUntil([&] { return panel->optionsPopover().get_mapped(); }));
    screenshot(panel->optionsPopover(), "ReplayPanel-options");
    click(panel->optionsView().chip(Speed::half));
    // Only the speed differs from the default of eight seconds at 70 percent, and the label below
    // follows the model without a new engine status.
    EXPECT_EQ(harness.model().replays().replayOptions().get(),
              (ReplayOptions{Duration::eight, Speed::half}));
    EXPECT_EQ(panel->state().optionsLabel, "8s · 50%");
    click(panel->optionsButton());
    EXPECT_FALSE(view.showReplayOptions.get());
}

TEST_F(ReplayPanelTest, TheClipMenuLoadsAFileAndRevealsOnlyAClipThatExists) {
    report();
    panel->clipActions()->activate_action("load");
    EXPECT_EQ(harness.chooser->requests.size(), 1u);
    EXPECT_FALSE(panel->clipActions()->get_action_enabled("reveal"));
    report(withClip);
    // Asserted rather than expected, because activating a disabled action does nothing and the
    // check after it would mislead.
    ASSERT_TRUE(panel->clipActions()->get_action_enabled("reveal"));
    panel->clipActions()->activate_action("reveal");
    EXPECT_EQ(harness.revealed->revealed,
              (std::vector<std::filesystem::path>{"/recordings/Replay-1.mov"}));
}

TEST_F(ReplayPanelTest, OneDroppedLocalStillGoesToTheImporter) {
    report();
    const auto still = writeStill(folder.path());
    EXPECT_TRUE(drop({uriOf(still)}));
    // The drop returns before the import is requested, so the engine's log is awaited.
    ASSERT_TRUE(settle([&] { return !imports().empty(); }));
    EXPECT_EQ(imports().front(),
              "importReplay " + still.string() + " " + harness.recordingRoot.string());
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(ReplayPanelTest, DropsThatNameNoLocalFileGetTheDropText) {
    report();
    std::filesystem::create_directory(folder.path() / "Clips");
    // Two remote addresses, a folder and a file that does not exist. The panel accepts each drop
    // and answers with a notice afterwards.
    const std::string cases[] = {
        "http://127.0.0.1:8080/clip.mov",
        "sftp://127.0.0.1/clip.mov",
        uriOf(folder.path() / "Clips"),
        uriOf(folder.path() / "gone.mov"),
    };
    for (const std::string& uri : cases) {
        // Cleared for each case, or the text left by the previous one would satisfy the wait below
        // at once.
        harness.model().notices().clear(NoticeSource::replays);
        EXPECT_TRUE(drop({uri})) << uri;
        EXPECT_TRUE(settle([&] { return notice().has_value(); })) << uri;
        EXPECT_EQ(notice(), std::string(ReplayControls::dropRefusal)) << uri;
    }
    // Lets the queued work finish first; an import still waiting there would escape the check for
    // none.
    harness.main.runUntilIdle();
    EXPECT_TRUE(imports().empty());
}

TEST_F(ReplayPanelTest, TwoFilesOrAnyDropWhileBusyOrOnAirAreRefusedSilently) {
    report();
    const auto still = writeStill(folder.path());
    // Refused by the drop target itself, so the result is false and no notice follows, unlike a
    // single drop that names no local file.
    EXPECT_FALSE(drop({uriOf(still), uriOf(still)}));
    EXPECT_FALSE(drop({}));
    const std::function<void(ReplayStatus&)> states[] = {
        [](ReplayStatus& r) { r.capturing = true; }, [](ReplayStatus& r) { r.saving = true; },
        [](ReplayStatus& r) { r.importing = true; }, [](ReplayStatus& r) { r.preparing = true; },
        [](ReplayStatus& r) { r.playing = true; },
    };
    for (const auto& state : states) {
        // Each report starts from a fresh status, so exactly one of the five flags is set at a
        // time.
        report(state);
        EXPECT_FALSE(drop({uriOf(still)}));
    }
    // Both the GTK events and the model's executor are emptied, so a late import or notice would
    // show up in the checks below.
    view_test::drainEvents();
    harness.main.runUntilIdle();
    EXPECT_TRUE(imports().empty());
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(ReplayPanelTest, AHoveringDragOutlinesThePanel) {
    report();
    // The flag is set directly in the shared view state, without a real drag, so this covers only
    // how the panel follows it.
    view.clipDropTargeted.assign(true);
    EXPECT_TRUE(panel->has_css_class("drop-targeted"));
    screenshot(*panel, "ReplayPanel-drop-targeted");
    view.clipDropTargeted.assign(false);
    EXPECT_FALSE(panel->has_css_class("drop-targeted"));
}

TEST_F(ReplayPanelTest, PreviewAfterTheEngineDroppedTheClipShowsAnEmptySheet) {
    report(withClip);
    click(panel->previewButton());
    // The clip goes away between the click and the look at the sheet, so the sheet exists but has
    // no preview in it.
    report();
    ASSERT_NE(panel->previewSheet(), nullptr);
    EXPECT_EQ(panel->previewSheet()->preview(), nullptr);
    // Closing the sheet also clears the flag in the view state, so the two agree afterwards.
    panel->previewSheet()->close();
    EXPECT_FALSE(view.showReplayPreview.get());
    EXPECT_EQ(panel->previewSheet(), nullptr);
}

TEST_F(ReplayPanelTest, AStillPreviewShowsThePictureAndDoneClosesTheSheet) {
    const auto still = writeStill(folder.path());
    report([&](ReplayStatus& r) {
        // A real file this time, since the preview has to load the picture to have a still to
        // show.
        r.clipURL = still;
        r.isStill = r.imported = true;
    });
    EXPECT_EQ(panel->state().optionsLabel, "Still image");
    click(panel->previewButton());
    ReplayPreviewSheet* sheet = panel->previewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->preview(), nullptr);
    // A still gets a picture and no player; the two are alternatives within one preview.
    EXPECT_NE(sheet->preview()->still(), nullptr);
    EXPECT_EQ(sheet->preview()->player(), nullptr);
    EXPECT_TRUE(view_test::shows(*sheet->preview(), "Image preview · not on air"));
    screenshot(*sheet->preview(), "ReplayPreview-still");
    click(view_test::button(*sheet->preview(), "Done"));
    EXPECT_FALSE(view.showReplayPreview.get());
    EXPECT_EQ(panel->previewSheet(), nullptr);
    // Nothing of the preview reached the engine.
    EXPECT_TRUE(feedsDouble.replayCalls.empty());
}

}  // namespace
}  // namespace quelvo::window_test
