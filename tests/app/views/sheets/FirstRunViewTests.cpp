/*
 * Tests the first-run checklist against a harness model whose free space, permissions and install
 * state each test can set. The sheet reads them through callbacks and model state, and a space
 * reading or a permission request finishes later on the harness's main queue, so the tests settle
 * that queue before they judge a button. A test may open the sheet more than once: the model stays
 * while the sheet is rebuilt, which tells state kept by the model apart from state kept by the
 * widgets.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/FirstRunDecision.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "views/sheets/FirstRunView.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class FirstRunViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void TearDown() override { close(); }

    // Closes any earlier sheet first, so a reference returned by an earlier call is dead once this
    // is called again.
    FirstRunView& open() {
        close();
        QuelvoModel& model = harness.model();
        view = std::make_unique<FirstRunView>(
            model.defaults(), model.window(), model.storage(),
            model.program().captureAuthorizations(),
            FirstRunView::Operations{[&model] { return model.storage().freeRecordingDiskGB(); },
                                     [&model](std::function<void()> done) {
                                         model.program().requestCaptureAccess(done);
                                     }},
            [this] { return installed; });
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(660, 620);
        window->set_child(*view);
        window->present();
        EXPECT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
        return *view;
    }
    // Does nothing when no sheet is open, so both open and TearDown can call it freely. The window
    // gives up the sheet before the two are destroyed.
    void close() {
        if (!window) return;
        window->unset_child();
        window->destroy();
        window.reset();
        view.reset();
    }
    // Waits for the space read that the refresh started to come back.
    bool spaceShown(const std::string& detail) {
        return settleWith(harness.main, [&] { return shows(*view, detail); });
    }
    // Chooses a camera and gets both permissions granted. The two confirmations on the sheet are
    // left to the test as well as the space.
    void readyEverythingButSpace() {
        harness.model().inputs().setVideoID("cam-1");
        int done = 0;
        harness.model().program().requestCaptureAccess([&] { ++done; });
        ASSERT_TRUE(harness.settleUntil([&] { return done == 1; }));
    }

    ModelHarness harness;
    bool installed = true;
    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<FirstRunView> view;
};

TEST_F(FirstRunViewTest, OneByteShortOfTenGigabytesKeepsTheChecklistOpen) {
    // The limit is 10,000,000,000 bytes. One byte less is divided down to "9 GB available" rather
    // than rounded up to 10, so the text agrees with the disabled button.
    const std::pair<std::int64_t, bool> cases[] = {{9'999'999'999, false}, {10'000'000'000, true}};
    readyEverythingButSpace();
    for (const auto& [bytes, ready] : cases) {
        // A reading under way keeps the old size, and a refresh meanwhile is dropped.
        ASSERT_TRUE(settleWith(
            harness.main, [&] { return !harness.model().storage().storageRefreshing().get(); }));
        // Set before the sheet opens, because opening it starts the reading that picks this number
        // up.
        harness.freeBytes = bytes;
        FirstRunView& sheet = open();
        sheet.recordingReviewed().set_active(true);
        sheet.recoveryReviewed().set_active(true);
        const std::string detail =
            std::to_string(bytes / 1'000'000'000) + " GB available · keep at least 10 GB free";
        // The button is judged only after the new size is shown; before that it could still
        // reflect the size of the previous pass.
        ASSERT_TRUE(spaceShown(detail)) << bytes;
        EXPECT_EQ(sheet.finish().get_sensitive(), ready) << bytes;
        screenshot(sheet, ready ? "first-run-ready" : "first-run-short-of-space");
    }
    // `view` is the sheet of the last pass, the one with enough space, so its finish button can be
    // clicked.
    click(view->finish());
    EXPECT_EQ(harness.defaults->boolValue(FirstRunDecision::completedKey), true);
    EXPECT_FALSE(harness.window.showFirstRun.get());
}

TEST_F(FirstRunViewTest, TheConfirmationsOutliveTheSheetAndContinueMarksNothing) {
    FirstRunView& sheet = open();
    EXPECT_FALSE(sheet.recordingReviewed().get_active());
    sheet.recordingReviewed().set_active(true);
    sheet.recoveryReviewed().set_active(true);
    // The confirmations alone are not enough: no camera was chosen and no access was requested in
    // this test.
    EXPECT_FALSE(sheet.finish().get_sensitive());
    harness.window.showFirstRun.assign(true);
    click(button(sheet, "Continue setup in Quelvo"));
    EXPECT_FALSE(harness.window.showFirstRun.get());
    EXPECT_FALSE(harness.defaults->boolValue(FirstRunDecision::completedKey));

    // The first sheet and its check buttons are destroyed here, so the active state below can only
    // come from what was kept outside them.
    FirstRunView& again = open();
    EXPECT_TRUE(again.recordingReviewed().get_active());
    EXPECT_TRUE(again.recoveryReviewed().get_active());
}

TEST_F(FirstRunViewTest, AnOtherInstallFolderKeepsTheFirstRowOpen) {
    installed = false;
    FirstRunView& sheet = open();
    // The row reads as a sentence, not "Install in the install folder".
    EXPECT_TRUE(shows(sheet, "Install Quelvo in its install folder"));
    EXPECT_TRUE(shows(sheet, "Drag Quelvo into the install folder, then open that copy."));
    // The callback now answers differently, and the refresh makes the sheet ask it again.
    installed = true;
    click(button(sheet, "Refresh checks"));
    EXPECT_TRUE(shows(sheet, "Ready on this computer"));
}

TEST_F(FirstRunViewTest, AllowAccessAsksOnceAndADeniedCameraShowsWhereToChangeIt) {
    // Only the camera is refused; the microphone keeps the harness's own answer, which the text
    // below shows as allowed.
    harness.permission->answers[CaptureMediaType::video] = false;
    harness.model().inputs().setVideoID("cam-1");
    FirstRunView& sheet = open();
    EXPECT_TRUE(shows(sheet, "Camera: not requested · Microphone: not requested"));
    EXPECT_FALSE(shows(sheet, FirstRunChecklist::privacyNote()));
    click(sheet.allowAccess());
    // The button stays disabled while the request is under way and comes back because one
    // permission is still missing.
    EXPECT_FALSE(sheet.allowAccess().get_sensitive());
    ASSERT_TRUE(settleWith(harness.main,
                           [&] { return shows(sheet, "Camera: denied · Microphone: allowed"); }));
    EXPECT_TRUE(shows(sheet, FirstRunChecklist::privacyNote()));
    EXPECT_TRUE(sheet.allowAccess().get_sensitive());
    click(sheet.allowAccess());
    ASSERT_TRUE(settleWith(harness.main, [&] { return sheet.allowAccess().get_sensitive(); }));
    // Two requests, one for the camera and one for the microphone, both from the first click. The
    // second click asks for nothing that already has an answer.
    EXPECT_EQ(harness.permission->asked.size(), 2u);
    screenshot(sheet, "first-run-camera-denied");
}

TEST_F(FirstRunViewTest, BothAllowedDisablesTheAccessButtonFromTheStart) {
    // The permissions are granted before the sheet exists, so it must read their state when it is
    // built and not wait for a change.
    readyEverythingButSpace();
    FirstRunView& sheet = open();
    EXPECT_TRUE(shows(sheet, "Camera: allowed · Microphone: allowed"));
    EXPECT_FALSE(sheet.allowAccess().get_sensitive());
}

}  // namespace
}  // namespace quelvo::window_test
