/*
 * Shows the recording archive card in a small GTK window and checks what it displays and what its
 * buttons do. Engine statuses go in through report() and come out as clock and meter texts, while
 * clicks are read back from the shared view state or from the harness's record of opened folders.
 * The recording root is a path that does not exist at the start, so a test can see the card create
 * it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/RecordingList.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "peers/TemporaryFolder.hpp"
#include "views/storage/RecordingArchivePanel.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class RecordingArchivePanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Names a folder inside the temporary one without creating it. It is set before model() is
        // called, and the folder button test depends on it being absent.
        harness.recordingRoot = folder.path() / "Zorvanta Quelvo";
        QuelvoModel& model = harness.model();
        panel = std::make_unique<RecordingArchivePanel>(model.program(), model.storage(),
                                                        model.desktop(), view);
        window.set_child(*panel);
        window.set_default_size(320, 300);
        window.present();
    }
    void TearDown() override {
        // The panel leaves the window and is destroyed before the window is, while the model and
        // view state it was given still exist.
        window.unset_child();
        panel.reset();
        window.destroy();
    }
    void report(double recordingSeconds, float peak) {
        // Starts from a healthy status so that the clock and the level are the only values a test
        // varies.
        EngineStatus status = harness.healthyStatus();
        status.recordingSeconds = recordingSeconds;
        status.mixLevel.outputPeak = peak;
        harness.report(status);
    }

    peers::TemporaryFolder folder;
    ModelHarness harness;
    WorkspaceViewState view;
    Gtk::Window window;
    std::unique_ptr<RecordingArchivePanel> panel;
};

TEST_F(RecordingArchivePanelTest, TheCardShowsTheClockLevelAndWhatARecordingHolds) {
    EXPECT_EQ(panel->clock().get_text(), "00:00");
    report(3725.6, 1.0f);
    // 3725.6 seconds are 62 × 60 + 5.6. The fraction is dropped and minutes run past 59, with no
    // hours field.
    EXPECT_EQ(panel->clock().get_text(), "62:05");
    // A peak of 1.0 is full scale, 20 × log10(1) = 0 dB. The expected text comes from the same
    // formatter, so the level is tested here and not its wording.
    EXPECT_EQ(std::string(panel->meter().value().get_text()), AudioReadout::level(0).text);
    for (const char* text :
         {"LOCAL ARCHIVE", "Combined program", "60-second segments + session manifest",
          "Full-session health history saved with recordings"}) {
        EXPECT_TRUE(view_test::shows(*panel, text)) << text;
    }
    EXPECT_EQ(panel->openFolder().get_label(), "File Manager");
    screenshot(*panel, "RecordingArchivePanel-recording");
}

TEST_F(RecordingArchivePanelTest, NumbersThatAreNotFiniteOrTooQuietReadAsTheirFloor) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so a plain range limit could let it through. The clock
    // shows dashes for it and the meter falls to its -60 floor.
    report(nan, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(panel->clock().get_text(), "--:--");
    EXPECT_EQ(std::string(panel->meter().value().get_text()), AudioReadout::level(-60).text);
    report(-3, -1.0f);
    EXPECT_EQ(panel->clock().get_text(), "00:00");
    // 0.0001 is -80 dB before the limit.
    report(59.9, 0.0001f);
    // 59.9 is cut down, not rounded up to 01:00.
    EXPECT_EQ(panel->clock().get_text(), "00:59");
    EXPECT_EQ(std::string(panel->meter().value().get_text()), AudioReadout::level(-60).text);
    EXPECT_DOUBLE_EQ(panel->meter().bar().get_fraction(), 0);
}

TEST_F(RecordingArchivePanelTest, ReviewFilesOpensTheGameFilesSheet) {
    click(panel->reviewFiles());
    // The button only raises a flag in the view state; no sheet is opened in this test.
    EXPECT_TRUE(view.showFiles.get());
}

TEST_F(RecordingArchivePanelTest, TheFolderButtonWorksBeforeTheFirstRecording) {
    // Without this check the test could pass on a folder that was already there.
    ASSERT_FALSE(std::filesystem::exists(harness.recordingRoot));
    click(panel->openFolder());
    EXPECT_TRUE(std::filesystem::is_directory(harness.recordingRoot));
    EXPECT_EQ(harness.urls->openedFolders,
              (std::vector<std::filesystem::path>{harness.recordingRoot}));
    click(view_test::button(*panel, "Storage"));
    EXPECT_TRUE(view.showStorage.get());
}

}  // namespace
}  // namespace quelvo::window_test
