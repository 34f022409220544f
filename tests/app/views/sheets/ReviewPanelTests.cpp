/*
 * Checks the game files sheet against real session folders in a temporary directory. Tests write
 * folders under the recording root, let a scan find them and read the resulting rows; one test
 * sets the model's list directly instead. Scans run on workers, so a test settles them, and drains
 * the events where rows must be redrawn, before it looks. Clicks that would open the file manager
 * end up in the harness's list of revealed paths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "healthhistory/BroadcastHealthJournal.hpp"
#include "model/DesktopOpening.hpp"
#include "model/RecordingList.hpp"
#include "peers/TemporaryFolder.hpp"
#include "views/sheets/GameFilesSheet.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class ReviewPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Set before open() takes the model's recordings. SetUp does not create this folder;
        // session() does so when it writes the first recording.
        harness.recordingRoot = folder.path() / "Zorvanta Quelvo";
        open();
        window.present();
    }
    void open() {
        QuelvoModel& model = harness.model();
        // A test also calls open() a second time. The old sheet leaves the window first, because
        // the assignment below destroys it once the new one has been built over the same model.
        window.unset_child();
        sheet = std::make_unique<GameFilesSheet>(
            model.recordings(),
            [&model](const std::filesystem::path& item) {
                model.desktop().revealInFileManager(item);
            },
            [this] { ++dismissals; });
        window.set_child(*sheet);
    }
    void TearDown() override {
        // The sheet's callbacks refer to the model and to this fixture, so it is detached and
        // freed here, before the window is destroyed and the members go.
        window.unset_child();
        sheet.reset();
        window.destroy();
    }
    ReviewPanel& review() { return sheet->review(); }
    // Writes a small recording: one segment, a manifest and, if asked, a journal. Each stream is a
    // temporary that closes at the end of its statement, so the files are complete before any
    // scan. The returned path is what a reveal is compared with.
    std::filesystem::path session(const std::string& name, bool withHistory) {
        const auto path = harness.recordingRoot / name;
        std::filesystem::create_directories(path);
        std::ofstream(path / "segment-0001.mov") << "movie";
        std::ofstream(path / "manifest.json") << "{}";
        if (withHistory) std::ofstream(path / BroadcastHealthJournal::historyFile) << "{}\n";
        return path;
    }
    void rescan() {
        // The click starts the scan, settling waits for the worker and draining lets the rows be
        // redrawn. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
        click(review().refreshButton());
        ASSERT_TRUE(harness.settleWorkers());
        view_test::drainEvents();
    }

    // Declared first and therefore destroyed last, after the harness and the sheet that use paths
    // inside it.
    peers::TemporaryFolder folder;
    ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<GameFilesSheet> sheet;
    int dismissals = 0;
};

TEST_F(ReviewPanelTest, WithNoSessionsOnlyTheHintShows) {
    harness.settleWorkers();
    EXPECT_TRUE(review().hint().get_visible());
    EXPECT_TRUE(review().rows().empty());
    EXPECT_TRUE(view_test::shows(*sheet, "Game files"));
    EXPECT_TRUE(view_test::shows(*sheet, "Local recordings"));
    screenshot(*sheet, "GameFilesSheet-empty");
    click(sheet->done());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ReviewPanelTest, SessionsListNewestFirstAndRevealTheirFolderOrTheirJournal) {
    // The older session is written first, yet the newer one must be row 0, so the order of
    // creation does not decide the order of the rows.
    const auto older = session("Quelvo-2026-12-30-180000", false);
    const auto newer = session("Quelvo-2026-12-31-120000", true);
    rescan();
    ASSERT_EQ(review().rows().size(), 2u);
    EXPECT_FALSE(review().hint().get_visible());
    EXPECT_EQ(view_test::shownTexts(*review().rows()[0], view_test::ButtonLabels::leaveOut),
              (std::vector<std::string>{"Quelvo-2026-12-31-120000"}));
    // The folder without a journal offers only its files.
    EXPECT_EQ(view_test::find(*review().rows()[1], "Health history of Quelvo-2026-12-30-180000"),
              nullptr);
    screenshot(*sheet, "GameFilesSheet-sessions");

    // The history button reveals the journal file itself, the files button the whole folder. The
    // expected list follows the order of the clicks.
    click(view_test::button(*sheet, "Health history of Quelvo-2026-12-31-120000"));
    click(view_test::button(*sheet, "Show Files of Quelvo-2026-12-30-180000"));
    EXPECT_EQ(harness.revealed->revealed,
              (std::vector<std::filesystem::path>{newer / "health-history.jsonl", older}));
}

// A session that ended after the last scan is listed when the sheet opens again.
TEST_F(ReviewPanelTest, OpeningTheSheetRescansSoASessionJustFinishedIsListed) {
    // The first scan must finish and find nothing, so that the row seen later can only come from
    // the second opening.
    ASSERT_TRUE(harness.settleWorkers());
    ASSERT_TRUE(review().rows().empty());
    session("Quelvo-2026-12-31-120000", false);
    open();
    ASSERT_TRUE(harness.settleWorkers());
    view_test::drainEvents();
    ASSERT_EQ(review().rows().size(), 1u);
    EXPECT_EQ(view_test::shownTexts(*review().rows()[0], view_test::ButtonLabels::leaveOut),
              (std::vector<std::string>{"Quelvo-2026-12-31-120000"}));
}

TEST_F(ReviewPanelTest, AJournalWrittenLaterShowsFromTheNextRedraw) {
    const auto path = session("Quelvo-2026-12-31-120000", false);
    rescan();
    EXPECT_EQ(view_test::find(*sheet, "Health history of Quelvo-2026-12-31-120000"), nullptr);
    // The folder stays the same for both scans; only the journal is new, and that alone has to
    // bring the button.
    std::ofstream(path / BroadcastHealthJournal::historyFile) << "{}\n";
    rescan();
    EXPECT_NE(view_test::find(*sheet, "Health history of Quelvo-2026-12-31-120000"), nullptr);
}

TEST_F(ReviewPanelTest, AFolderWithoutAManifestIsStillListedAsItIs) {
    const auto bare = harness.recordingRoot / "Quelvo-2026-12-29-090000";
    // Not even a segment is written: a folder under the root is enough for a row.
    std::filesystem::create_directories(bare);
    rescan();
    ASSERT_EQ(review().rows().size(), 1u);
    click(view_test::button(*sheet, "Show Files of Quelvo-2026-12-29-090000"));
    EXPECT_EQ(harness.revealed->revealed, (std::vector<std::filesystem::path>{bare}));
}

TEST_F(ReviewPanelTest, FoldersOfTheSameNameInDifferentPlacesAreTwoRows) {
    const std::filesystem::path a = folder.path() / "a" / "Quelvo-<b>2026 &amp;";
    const std::filesystem::path b = folder.path() / "b" / "Quelvo-<b>2026 &amp;";
    // Set directly because these two paths lie outside the recording root and are not created on
    // disk, so a scan would not find them.
    setForTest(harness.model().recordings().recordings(), {a, b});
    ASSERT_EQ(review().rows().size(), 2u);
    // The name is shown as it is, never read as markup.
    EXPECT_EQ(view_test::shownTexts(*review().rows()[1], view_test::ButtonLabels::leaveOut),
              (std::vector<std::string>{"Quelvo-<b>2026 &amp;"}));
    // Both rows carry the same name, so a lookup by title could not tell their buttons apart. The
    // cast relies on the row's last child being a button.
    click(*static_cast<Gtk::Button*>(review().rows()[1]->get_last_child()));
    EXPECT_EQ(harness.revealed->revealed, (std::vector<std::filesystem::path>{b}));
}

}  // namespace
}  // namespace quelvo::window_test
