/*
 * Runs the replay and review panels over a real engine fed by a test slate and tone. The fixture's
 * constructor joins the engine to a model harness and builds the panel on that model; the tests
 * then start the program, act through the widgets and read the results from the engine's status.
 * The engine works on its own time, so steps that depend on it wait in settle() before the next
 * one begins.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/DesktopOpening.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingList.hpp"
#include "model/ReplayControls.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/QuietMachine.hpp"
#include "peers/TemporaryFolder.hpp"
#include "views/replays/ReplayPanel.hpp"
#include "views/sheets/ReviewPanel.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using model_test::ModelHarness;
using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

// The whole engine on the test slate and tone, with the real replay buffer, player and
// importer, recording into a folder of the test's own; the panels over a model of it.
class ReplayPanelEngineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // The constructor has already run by now, so a skipped test still goes through the whole
        // teardown below.
        if (const auto reason = peers::tickCountingNeedsAQuietMachine()) GTEST_SKIP() << *reason;
    }
    ReplayPanelEngineTest() {
        // The harness's own engine is dropped and the real control, catalogue and folder are put
        // in place before sharedModel() is asked for the model.
        harness.engine.reset();
        feeds.emplace(engine.feeds());
        harness.realEngine = engine.control;
        harness.catalogue = std::make_shared<CaptureDeviceCatalogue>(engine.video, engine.audio);
        harness.recordingRoot = folder.path() / "Zorvanta Quelvo";
        harness.realThumbnails = true;
        model_ = harness.sharedModel();
        panel = std::make_unique<ReplayPanel>(model_->program(), model_->replays(), view, *feeds,
                                              replayPlayback());
        window.set_child(*panel);
        window.set_default_size(230, 260);
        window.present();
    }
    // The order matters: the panel goes first because it was built on the model's controls, and
    // the program is stopped while the model and engine are still there to report it. A skipped
    // test never started the program, so it does not wait.
    ~ReplayPanelEngineTest() override {
        window.unset_child();
        panel.reset();
        window.destroy();
        if (status().running) {
            model_->program().stop();
            settle([&] { return !status().running; });
        }
        model_.reset();
    }
    const EngineStatus& status() { return model_->program().status().get(); }
    const ReplayStatus& replay() { return status().replay; }
    // Runs the GTK loop and the model's executor until `done` holds; the engine works in real
    // time, so the bound is generous.
    bool settle(const std::function<bool()>& done) { return settleWith(harness.main, done, 120); }
    // Waits for the model to stop being busy as well as for the engine to run, so connecting is
    // over before a test acts.
    void start() {
        model_->inputs().setTestTone(true);
        model_->program().connect();
        ASSERT_TRUE(settle([&] { return status().running && !model_->program().busy().get(); }));
    }
    // The result only says whether the panel took the drop. The import happens later and has to be
    // awaited through the status.
    bool drop(const std::filesystem::path& file) {
        return dropFiles(*panel->dropTarget(), {Glib::filename_to_uri(file.string())});
    }
    // The three working flags are checked along with the URL, so a test does not go on while a
    // clip is still being made or replaced.
    bool clipReady() {
        return replay().clipURL && !replay().capturing && !replay().saving && !replay().importing;
    }

    // Members are destroyed in reverse order, so the folder outlasts the engine that records into
    // it, and the engine outlasts the harness and the window.
    peers::TemporaryFolder folder;
    SlateEngine engine;
    ModelHarness harness;
    std::optional<ProgramFeeds> feeds;
    std::shared_ptr<QuelvoModel> model_;
    WorkspaceViewState view;
    Gtk::Window window;
    std::unique_ptr<ReplayPanel> panel;
};

TEST_F(ReplayPanelEngineTest, AReplayCapturedFromThePanelPreviewsOffAirThenPlaysAndReturns) {
    start();
    model_->replays().setReplayOptions({Duration::five, Speed::half});
    // Capture is not available right after the start, so the click waits for the button to become
    // sensitive.
    ASSERT_TRUE(settle([&] { return panel->primary().is_sensitive(); }));
    EXPECT_EQ(panel->replayCaption().get_text(),
              "Capture broadcast or drop a video (30s max) or JPG/PNG");
    click(panel->primary());
    // Stopping on an error too lets the next assertion print its text instead of running into the
    // time limit.
    ASSERT_TRUE(settle([&] { return clipReady() || replay().error; }));
    ASSERT_FALSE(replay().error) << *replay().error;
    // The panel may follow the status a little later, so its caption is awaited rather than read
    // at once.
    ASSERT_TRUE(settle([&] { return panel->caption().get_text() == "Play replay"; }));
    EXPECT_EQ(panel->state().optionsLabel, "5s · 50%");
    screenshot(*panel, "ReplayPanel-engine-clip");

    // Half speed lives in the movie's stamps: 15 to the second.
    const peers::MediaProbe movie = peers::MediaProbe::ofFile(replay().clipURL->string());
    ASSERT_FALSE(movie.streams.empty());
    // At half speed 30 pictures a second are stamped 15 to the second, so five captured seconds
    // last ten on playback.
    EXPECT_EQ(movie.streams[0].timeBase, "1/15");

    click(panel->previewButton());
    ReplayPreviewSheet* sheet = panel->previewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->preview(), nullptr);
    ReplayPlayerView* player = sheet->preview()->player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(view_test::shows(*sheet->preview(),
                                 "5 seconds captured · 50% speed · silent clip; commentary stays "
                                 "live on air"));
    // A position past half a second shows that the clip is advancing, not merely loaded.
    ASSERT_TRUE(settle([&] { return player->shownAt().has_value() && *player->shownAt() > 0.5; }));
    // Off air: the program stayed live all along.
    EXPECT_FALSE(replay().playing);
    EXPECT_FALSE(replay().preparing);
    screenshot(*sheet->preview(), "ReplayPreview-engine");
    // The sheet pointer is not used after this click; the panel is asked again and has no sheet
    // left.
    click(view_test::button(*sheet->preview(), "Done"));
    EXPECT_EQ(panel->previewSheet(), nullptr);

    // The same button captures, plays and returns to live, depending on the state reported, so
    // each click waits for the state before it.
    click(panel->primary());
    ASSERT_TRUE(settle([&] { return replay().playing; }));
    ASSERT_TRUE(settle([&] { return panel->caption().get_text() == "Return to live"; }));
    screenshot(*panel, "ReplayPanel-engine-on-air");
    click(panel->primary());
    // Back on the live camera the engine lets go of the clip.
    ASSERT_TRUE(settle([&] { return !replay().playing && !replay().clipURL; }));
    EXPECT_EQ(panel->caption().get_text(), "Capture");
}

TEST_F(ReplayPanelEngineTest, DroppedMoviesAndStillsBecomeTheClipAndALongMovieIsRefused) {
    start();
    const auto movie =
        peers::ffmpegFile(folder.path(), "clip.mp4",
                          {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=3", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_TRUE(drop(movie));
    ASSERT_TRUE(settle([&] { return clipReady() && replay().imported; }));
    EXPECT_FALSE(replay().isStill);
    // An imported clip is labelled by its own kind and full speed, not by the options set for the
    // next capture.
    ASSERT_TRUE(settle([&] { return panel->state().optionsLabel == "Clip · 100%"; }));
    EXPECT_EQ(panel->replayCaption().get_text(),
              "3s · original speed · clip muted · commentary live");

    const auto still =
        peers::ffmpegFile(folder.path(), "still.png",
                          {"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1"});
    ASSERT_TRUE(drop(still));
    ASSERT_TRUE(settle([&] { return clipReady() && replay().isStill; }));
    ASSERT_TRUE(settle([&] { return panel->caption().get_text() == "Show image"; }));
    screenshot(*panel, "ReplayPanel-engine-still");

    // One second over the limit of 30, so only its length can be the reason for the refusal text
    // below.
    const auto tooLong =
        peers::ffmpegFile(folder.path(), "long.mp4",
                          {"-f", "lavfi", "-i", "color=c=gray:size=160x90:rate=10:duration=31",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_TRUE(drop(tooLong));
    // The earlier clip stays in the status, so the end of this import shows in the error and the
    // cleared flag, not in clipReady().
    ASSERT_TRUE(settle([&] { return replay().error.has_value() && !replay().importing; }));
    EXPECT_EQ(*replay().error,
              "Choose a video longer than 0 and no more than 30 seconds. The current clip is "
              "unchanged.");
    // The still stays the clip until the reset clears it.
    EXPECT_TRUE(replay().isStill);
    click(panel->reset());
    ASSERT_TRUE(settle([&] { return !replay().clipURL; }));
    EXPECT_EQ(panel->caption().get_text(), "Capture");
}

TEST_F(ReplayPanelEngineTest, TheReviewPanelListsTheSessionTheRecorderMade) {
    start();
    // The same call starts and stops a recording. A full second is awaited in between so that the
    // session has something in it.
    model_->program().record();
    ASSERT_TRUE(settle([&] { return status().recordingSeconds >= 1; }));
    model_->program().record();
    ASSERT_TRUE(settle([&] { return !status().recording && !model_->program().busy().get(); }));
    ReviewPanel review(model_->recordings(), [this](const std::filesystem::path& item) {
        model_->desktop().revealInFileManager(item);
    });
    // Takes the replay panel's place in the window; that panel stays alive in its own pointer
    // until the destructor.
    window.set_child(review);
    click(review.refreshButton());
    // The recording folder belongs to this test alone, so exactly one session is expected.
    ASSERT_TRUE(settle([&] { return review.rows().size() == 1; }));
    const std::filesystem::path session = model_->recordings().recordings()->front();
    EXPECT_TRUE(session.filename().string().starts_with("Quelvo-"));
    screenshot(review, "ReviewPanel-engine");
    click(view_test::button(review, "Show Files of " + session.filename().string()));
    EXPECT_EQ(harness.revealed->revealed, (std::vector<std::filesystem::path>{session}));
    // The review panel is a local that ends before the fixture's window does, so it has to leave
    // the window here.
    window.unset_child();
}

}  // namespace
}  // namespace quelvo::window_test
