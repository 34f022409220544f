/*
 * Runs the storage sheet in a GTK window over a temporary recording folder, checking its texts,
 * ticks and buttons as well as what ends up on disk. A test writes its sessions, then calls
 * present(), which builds the sheet on the harness's model and waits for the listing, and then
 * acts through controls found by name. Listings and cleanups finish after the call that starts
 * them, so settle() has to come between such an action and the checks on its result. The clock
 * stands 100 days after the default recording date, so default recordings count as old.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "SavedSessions.hpp"
#include "app/model/ModelHarness.hpp"
#include "app/views/ViewProbe.hpp"
#include "assembly/DesktopRecordingTrash.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/StorageCleanup.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "views/storage/QuelvoStorageView.hpp"

namespace quelvo::storage_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string blockedNotice =
    "Stop the program, sending, recording and imports before cleanup. You can still review files.";
const std::string selectOld = "Select completed · older than 30 days";
const std::string moveToTrash = "Move to Trash…";

// Member order matters here. Members are destroyed from last to first, so the sheet goes before
// its window, and both go before the sessions and the harness that owns the model the sheet works
// on.
class QuelvoStorageViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { view_test::startGtk(); }

    QuelvoStorageViewTest() {
        // The private data home keeps moved folders out of the Trash of whoever runs the tests,
        // since the trash used here is the desktop one. Root, trash and clock are all set before
        // the first model() call.
        privateDataHome();
        harness.recordingRoot = sessions.root();
        harness.trash = std::make_shared<DesktopRecordingTrash>();
        harness.wallClock->set(now);
    }

    ~QuelvoStorageViewTest() override {
        // A test that ends before present() has no window. Members are destroyed after this body,
        // so the drained events still find the sheet and the model alive.
        if (window) window->destroy();
        view_test::drainEvents();
    }

    QuelvoModel& model() { return harness.model(); }
    StorageCleanup& cleanup() { return model().storageCleanup(); }

    // Presents the sheet as the main window does, and lets its first listing finish.
    QuelvoStorageView& present(bool scanOnAppear = true) {
        window = std::make_unique<Gtk::Window>();
        QuelvoModel& m = model();
        // The final argument is the dismiss callback. It only sets a flag and closes nothing, so a
        // test can go on using the sheet after Done or Escape.
        sheet = std::make_unique<QuelvoStorageView>(
            m.storage(), m.storageCleanup(), m.wallClock(),
            QuelvoStorageView::Blockers{m.broadcast(), m.program(), m.output(), m.checks(),
                                        m.clips(), m.content(), m.healthHistory()},
            m.desktop(), scanOnAppear, [this] { dismissed = true; });
        window->set_child(*sheet);
        window->present();
        settle();
        return *sheet;
    }

    // Waits until no listing, cleanup or storage refresh is running, then drains events once more
    // so that the widgets have caught up with the model. If the wait fails, the test is marked as
    // failed but carries on.
    void settle() {
        view_test::drainEvents();
        EXPECT_TRUE(harness.settleUntil([&] {
            return !cleanup().storageScanning().get() && !cleanup().storageCleaning().get() &&
                   !model().storage().storageRefreshing().get();
        }));
        view_test::drainEvents();
    }

    Gtk::Widget& control(const std::string& name) {
        Gtk::Widget* found = view_test::find(*sheet, name);
        // Throwing lets callers use the result as a reference without a null check; GoogleTest
        // reports the exception as a failure of the running test.
        if (!found) throw std::runtime_error("no control named " + name);
        return *found;
    }

    // The assertions leave this helper only, not the calling test. Checking sensitivity first
    // makes a press on a disabled button a failure instead of a click without effect.
    void click(const std::string& name) {
        auto* button = dynamic_cast<Gtk::Button*>(&control(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->is_sensitive()) << name;
        view_test::click(*button);
    }

    // Looks the box up again on each call, so no test holds on to a row across a new listing. A
    // control of another type throws std::bad_cast.
    Gtk::CheckButton& tick(const std::string& title) {
        return dynamic_cast<Gtk::CheckButton&>(control("Select " + title));
    }

    std::string bottomLine() {
        for (const std::string& text : view_test::shownTexts(*sheet)) {
            // The spaces around the word count: the button "Select completed · older than 30 days"
            // does not contain this text, so it cannot be taken for the total. Without a total
            // line the result is an empty string.
            if (text.find(" selected · ") != std::string::npos) return text;
        }
        return {};
    }

    void answerConfirmation(Gtk::ResponseType response) {
        ASSERT_NE(sheet->confirmation(), nullptr);
        // Answers the dialog in code, without a pointer click. ACCEPT starts a cleanup, so
        // settle() must run before anything on disk is checked.
        sheet->confirmation()->response(response);
        settle();
    }

    const WallTime now = christmas + 100 * 24h;
    model_test::ModelHarness harness;
    SavedSessions sessions{fs::temp_directory_path()};
    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<QuelvoStorageView> sheet;
    bool dismissed = false;
};

TEST_F(QuelvoStorageViewTest, AnEmptyRecordingFolderListsNothingAndOffersNothingToTrash) {
    present();
    EXPECT_TRUE(view_test::shows(*sheet, "No Quelvo broadcast folders found.", "quelvo-secondary"));
    EXPECT_TRUE(view_test::shows(*sheet, "50 GB available"));
    EXPECT_TRUE(view_test::shows(*sheet, sessions.root().string()));
    EXPECT_FALSE(control(moveToTrash).is_sensitive());
    EXPECT_FALSE(control("Clear selection").is_sensitive());
    EXPECT_EQ(bottomLine(), "0 selected · 0 bytes");
    EXPECT_FALSE(view_test::shows(*sheet, blockedNotice));
    view_test::screenshot(*window, "storage-sheet-empty");

    click("Done");
    EXPECT_TRUE(dismissed);
    // Reset so that the Escape check cannot pass on the flag left by Done.
    dismissed = false;
    EXPECT_TRUE(view_test::pressKey(*sheet, "Escape"));
    EXPECT_TRUE(dismissed);
}

TEST_F(QuelvoStorageViewTest, AppearingClearsTheLastResultAndListsAgainOnlyWhenAsked) {
    sessions.whole("Quelvo-listed");
    // Set before the sheet exists: without a scan the message must survive the sheet's appearing,
    // and with a scan it must be gone.
    setForTest(cleanup().storageActionMessage(), "Earlier result");
    present(false);
    EXPECT_TRUE(view_test::shows(*sheet, "Earlier result"));
    // The folder is on disk but was not listed, which shows that no scan took place.
    EXPECT_TRUE(cleanup().storedBroadcasts()->empty());
    sheet.reset();
    window.reset();

    present(true);
    EXPECT_FALSE(cleanup().storageActionMessage()->has_value());
    EXPECT_EQ(cleanup().storedBroadcasts()->size(), 1u);
}

TEST_F(QuelvoStorageViewTest, AProtectedEntryCanNeitherBeTickedNorCounted) {
    sessions.whole("Quelvo-whole", wholeManifest(christmas, "Eagles vs Hawks"));
    auto unfinished = wholeManifest(christmas + 1h, "Lions vs Bears");
    // Both segments stay completed and present, so the state alone makes this entry protected.
    unfinished.state = "recording";
    sessions.whole("Quelvo-unfinished", unfinished);
    present();

    EXPECT_TRUE(view_test::shows(*sheet, "Unfinished recording — protected", "quelvo-attention"));
    EXPECT_FALSE(tick("Lions vs Bears").is_sensitive());
    EXPECT_TRUE(tick("Eagles vs Hawks").is_sensitive());
    // Ticked by force, the protected entry still does not count, nor does it show ticked.
    tick("Lions vs Bears").set_active(true);
    // set_active() works on an insensitive box too, so this checks that the selection itself turns
    // the entry down, not merely the disabled widget.
    EXPECT_EQ(bottomLine(), "0 selected · 0 bytes");
    EXPECT_FALSE(tick("Lions vs Bears").get_active());
    EXPECT_FALSE(control(moveToTrash).is_sensitive());

    tick("Eagles vs Hawks").set_active(true);
    // Index 1, because the unfinished recording, dated an hour later, comes first in this list.
    const StoredBroadcast& whole = cleanup().storedBroadcasts()->at(1);
    EXPECT_EQ(bottomLine(), "1 selected · " + RecordingStorageSpace::format(whole.bytes));
    view_test::screenshot(*window, "storage-sheet-protected");

    click("Show files");
    // Both rows have a "Show files" button and the lookup returns the first one, which belongs to
    // the unfinished recording. Protection from cleanup does not stop its files from being shown.
    EXPECT_EQ(harness.revealed->revealed,
              std::vector<fs::path>{sessions.root() / "Quelvo-unfinished"});
}

TEST_F(QuelvoStorageViewTest, TheConfirmationNamesWhatMovesAndCancelKeepsTheTicks) {
    const fs::path folder =
        sessions.whole("Quelvo-old", wholeManifest(christmas, "Eagles vs Hawks"));
    present();
    tick("Eagles vs Hawks").set_active(true);
    click(moveToTrash);
    Gtk::MessageDialog* confirmation = sheet->confirmation();
    ASSERT_NE(confirmation, nullptr);
    // Refers into the current list, which is taken again after the cleanup, so it must not be used
    // past the ACCEPT below.
    const StoredBroadcast& listed = cleanup().storedBroadcasts()->front();
    EXPECT_EQ(confirmation->property_text().get_value().raw(),
              "Move 1 broadcast folder(s) to Trash?");
    EXPECT_EQ(confirmation->property_secondary_text().get_value().raw(),
              RecordingStorageSpace::format(listed.bytes) +
                  " selected. These local recordings and clips will move to Trash. Keep an "
                  "archive elsewhere if you need them later. Online broadcasts and scores are "
                  "unchanged.");

    answerConfirmation(Gtk::ResponseType::CANCEL);
    EXPECT_TRUE(tick("Eagles vs Hawks").get_active());
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_FALSE(cleanup().storageActionMessage()->has_value());

    // The cancelled dialog has been answered, so a new one must be opened. The tick kept from
    // before is what enables the button.
    click(moveToTrash);
    answerConfirmation(Gtk::ResponseType::ACCEPT);
    EXPECT_FALSE(fs::exists(folder));
    // The desktop Trash keeps moved items under "files", and the folder keeps its name there.
    EXPECT_TRUE(fs::exists(privateDataHome() / "Trash" / "files" / "Quelvo-old"));
    const std::string result =
        "Moved 1 broadcast folder(s) to Trash. Space may not be available until you empty Trash "
        "in the file manager.";
    EXPECT_TRUE(view_test::shows(*sheet, result));
    EXPECT_TRUE(view_test::shows(*sheet, "No Quelvo broadcast folders found."));
    EXPECT_EQ(bottomLine(), "0 selected · 0 bytes");
    view_test::screenshot(*window, "storage-sheet-result");
}

TEST_F(QuelvoStorageViewTest, WhileTheProgramRunsCleanupIsOffButReviewingWorks) {
    sessions.whole("Quelvo-kept", wholeManifest(christmas, "Eagles vs Hawks"));
    EngineStatus running;
    running.running = true;
    // Set before present(), so the sheet has to open already blocked, not just react to a later
    // change.
    setForTest(model().program().status(), running);
    present();

    EXPECT_TRUE(view_test::shows(*sheet, blockedNotice, "quelvo-attention"));
    EXPECT_FALSE(tick("Eagles vs Hawks").is_sensitive());
    EXPECT_FALSE(control(selectOld).is_sensitive());
    EXPECT_FALSE(control(moveToTrash).is_sensitive());
    view_test::screenshot(*window, "storage-sheet-blocked");

    click("Open recordings in the file manager");
    EXPECT_EQ(harness.urls->openedFolders, std::vector<fs::path>{sessions.root()});
    click("Show files");
    EXPECT_EQ(harness.revealed->revealed.size(), 1u);
    // A listing only reads, so it stays available while cleanup is blocked.
    click("Refresh");
    settle();
    click("Done");
    EXPECT_TRUE(dismissed);

    // The sheet is still alive after Done and must follow the model: once the status is idle and
    // events are drained, the notice goes and the box can be ticked again.
    setForTest(model().program().status(), EngineStatus());
    view_test::drainEvents();
    EXPECT_FALSE(view_test::shows(*sheet, blockedNotice));
    EXPECT_TRUE(tick("Eagles vs Hawks").is_sensitive());
}

TEST_F(QuelvoStorageViewTest, SelectingOldRecordingsTicksOnlyWholeOnesStrictlyOlderThan30Days) {
    // 30 × 86,400 seconds. The limit itself is not old enough: an age of 2,592,001 seconds is
    // ticked, 2,592,000 is not.
    const auto thirtyDays = std::chrono::seconds(2'592'000);
    sessions.whole("Quelvo-older", wholeManifest(now - thirtyDays - 1s, "Older"));
    sessions.whole("Quelvo-exact", wholeManifest(now - thirtyDays, "Exactly 30 days"));
    sessions.whole("Quelvo-recent", wholeManifest(now - 24h, "Recent"));
    // At 90 days this one is well past the limit, so only its state can keep it out.
    auto unfinished = wholeManifest(now - 90 * 24h, "Unfinished");
    unfinished.state = "error";
    sessions.whole("Quelvo-unfinished", unfinished);
    present();

    // Ticked by hand first, to show that selecting by age replaces the selection instead of adding
    // to it.
    tick("Recent").set_active(true);
    click(selectOld);
    EXPECT_TRUE(tick("Older").get_active());
    EXPECT_FALSE(tick("Exactly 30 days").get_active());
    EXPECT_FALSE(tick("Recent").get_active());
    EXPECT_FALSE(tick("Unfinished").get_active());
    EXPECT_TRUE(bottomLine().starts_with("1 selected · "));

    // Thirty days earlier, nothing qualifies: the selection empties.
    harness.wallClock->set(now - thirtyDays);
    // Age is worked out at the click, with no new listing: "Older" is now one second old, while
    // "Unfinished" is still 60 days old but protected.
    click(selectOld);
    EXPECT_EQ(bottomLine(), "0 selected · 0 bytes");
    EXPECT_FALSE(control("Clear selection").is_sensitive());
}

TEST_F(QuelvoStorageViewTest, RefreshClearsTheTicksAndAFailedListingIsShown) {
    sessions.whole("Quelvo-one", wholeManifest(christmas, "Eagles vs Hawks"));
    present();
    tick("Eagles vs Hawks").set_active(true);
    click("Refresh");
    settle();
    EXPECT_EQ(bottomLine(), "0 selected · 0 bytes");

    fs::remove_all(sessions.root());
    // A plain file in place of the root makes the listing fail. The temporary stream closes at the
    // end of the statement, so the file is there before Refresh.
    std::ofstream(sessions.root()) << "not a folder";
    click("Refresh");
    settle();
    EXPECT_TRUE(view_test::shows(*sheet,
                                 "Could not inspect saved broadcasts. Open recordings in the file "
                                 "manager to review them manually.",
                                 "quelvo-attention"));
    // Puts a folder back at the root's path before the fixture is torn down.
    fs::remove(sessions.root());
    fs::create_directory(sessions.root());
}

}  // namespace
}  // namespace quelvo::storage_test
