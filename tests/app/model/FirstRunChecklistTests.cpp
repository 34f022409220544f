/*
 * Tests the first-run checklist both as plain functions over a set of check values and through the
 * model that supplies those values. The rule and wording tests need no harness. The disk and
 * permission tests build a ModelHarness, start an asynchronous refresh or request, and settle
 * until its result shows before they assert on it. Leaving the checklist is judged by its return
 * value, the window flag and the stored completion key together.
 */
#include <gtest/gtest.h>

#include "ModelHarness.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/FirstRunChecklist.hpp"
#include "model/FirstRunDecision.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/RecordingStorageState.hpp"

namespace quelvo::model_test {
namespace {

using Checks = FirstRunChecklist::Checks;

// Free space sits exactly at the limit, so lowering it by one is enough to fail that check. The
// initialiser is positional and depends on the field order of Checks.
Checks allPassed() {
    return {true, true, true, 10, true, true};
}

TEST(FirstRunChecklistTest, EveryCheckIsNeededToFinish) {
    struct Case {
        const char* name;
        void (*spoil)(Checks&);
    };
    const Case cases[] = {
        {"not installed", [](Checks& c) { c.installed = false; }},
        {"no camera", [](Checks& c) { c.cameraAllowed = false; }},
        {"no microphone", [](Checks& c) { c.microphoneAllowed = false; }},
        {"disk unread", [](Checks& c) { c.freeGB.reset(); }},
        {"nine gigabytes", [](Checks& c) { c.freeGB = 9; }},
        {"recording not reviewed", [](Checks& c) { c.recordingReviewed = false; }},
        {"recovery not reviewed", [](Checks& c) { c.recoveryReviewed = false; }},
    };
    EXPECT_TRUE(FirstRunChecklist::complete(allPassed()));
    for (const Case& c : cases) {
        // A new copy for each case, or the fields spoiled earlier would make the later cases pass
        // by themselves.
        Checks checks = allPassed();
        c.spoil(checks);
        EXPECT_FALSE(FirstRunChecklist::complete(checks)) << c.name;
    }
}

TEST(FirstRunChecklistTest, TheRowsSayWhatTheChecksFound) {
    EXPECT_EQ(FirstRunChecklist::spaceDetail(10), "10 GB available · keep at least 10 GB free");
    EXPECT_EQ(FirstRunChecklist::spaceDetail(std::nullopt), "Recording disk could not be checked.");
    EXPECT_EQ(FirstRunChecklist::installDetail(true), "Ready on this computer");
    EXPECT_EQ(FirstRunChecklist::installDetail(false),
              "Drag Quelvo into the install folder, then open that copy.");
    EXPECT_EQ(FirstRunChecklist::accessDetail(std::nullopt, true),
              "Camera: not requested · Microphone: allowed");
    EXPECT_EQ(FirstRunChecklist::accessDetail(false, std::nullopt),
              "Camera: denied · Microphone: not requested");
    // Here a refused microphone brings up the note, while a camera not yet asked about does not.
    EXPECT_TRUE(FirstRunChecklist::showsPrivacyNote(true, false));
    EXPECT_FALSE(FirstRunChecklist::showsPrivacyNote(std::nullopt, true));
    EXPECT_EQ(FirstRunChecklist::privacyNote(),
              "Enable Quelvo in the system's privacy settings for the camera and microphone, "
              "then return here.");
}

// Whole decimal gigabytes, rounded down: one byte short of ten is nine.
TEST(FirstRunChecklistTest, TheSpaceCheckCountsWholeDecimalGigabytes) {
    // 9'999'999'999 divided by 1'000'000'000 gives 9 in integer division, which is below the limit
    // of 10, so it is not ready.
    const std::pair<std::int64_t, bool> cases[] = {
        {10'000'000'000, true}, {9'999'999'999, false}, {0, false}, {250'000'000'000, true}};
    for (const auto& [bytes, ready] : cases) {
        ModelHarness h;
        h.freeBytes = bytes;
        h.model().storage().refreshStorage();
        ASSERT_TRUE(h.settleUntil([&] {
            return h.model().storage().freeRecordingDiskGB().has_value();
        })) << bytes;
        EXPECT_EQ(*h.model().storage().freeRecordingDiskGB(), bytes / 1'000'000'000) << bytes;
        EXPECT_EQ(FirstRunChecklist::spaceReady(h.model().storage().freeRecordingDiskGB()), ready)
            << bytes;
        EXPECT_EQ(h.model().diagnostics().report().freeRecordingDiskGB,
                  h.model().storage().freeRecordingDiskGB());
    }
}

TEST(FirstRunChecklistTest, AnUnreadableDiskLeavesTheSpaceUnknown) {
    ModelHarness h;
    h.freeBytes.reset();
    h.model().storage().refreshStorage();
    // Waits on the checked flag, because the number stays empty here and a wait for it could not
    // succeed.
    ASSERT_TRUE(h.settleUntil([&] { return h.model().storage().storageChecked().get(); }));
    EXPECT_FALSE(h.model().storage().freeRecordingDiskGB());
}

TEST(FirstRunChecklistTest, FinishingMarksTheChecklistDoneOnlyWhenComplete) {
    ModelHarness h;
    h.window.showFirstRun.assign(true);
    Checks checks = allPassed();
    checks.freeGB = 9;
    // With 9 GB the request to finish is refused: the window stays open and the key stays unset.
    EXPECT_FALSE(FirstRunChecklist::leave(h.model().defaults(), h.model().window(), checks, true));
    EXPECT_TRUE(h.window.showFirstRun.get());
    EXPECT_FALSE(h.defaults->boolValue(FirstRunDecision::completedKey));

    // The same failing checks may be left when finishing is not asked for; the window closes but
    // completion is not stored.
    EXPECT_TRUE(FirstRunChecklist::leave(h.model().defaults(), h.model().window(), checks, false));
    EXPECT_FALSE(h.window.showFirstRun.get());
    EXPECT_FALSE(h.defaults->boolValue(FirstRunDecision::completedKey));

    // Opened again because the previous call closed it; otherwise the closed window below would
    // prove nothing.
    h.window.showFirstRun.assign(true);
    EXPECT_TRUE(
        FirstRunChecklist::leave(h.model().defaults(), h.model().window(), allPassed(), true));
    EXPECT_FALSE(h.window.showFirstRun.get());
    EXPECT_EQ(h.defaults->boolValue(FirstRunDecision::completedKey), true);
}

TEST(FirstRunAccessTest, AsksOnlyForTheKindsNotAnsweredYet) {
    ModelHarness h;
    // Only the camera gets a set answer; the microphone takes the double's default, which the
    // result below shows is a grant.
    h.permission->answers[CaptureMediaType::video] = false;
    h.model().inputs().setVideoID("cam-1");
    int done = 0;
    h.model().program().requestCaptureAccess([&] { ++done; });
    ASSERT_TRUE(h.settleUntil([&] { return done == 1; }));
    EXPECT_EQ(h.permission->asked,
              (std::vector<CaptureMediaType>{CaptureMediaType::video, CaptureMediaType::audio}));
    EXPECT_EQ(h.permission->devices.front(), std::vector<std::string>{"cam-1"});
    EXPECT_EQ(h.model().program().captureAuthorizations().camera, false);
    EXPECT_EQ(h.model().program().captureAuthorizations().microphone, true);

    // Both kinds now have an answer, and a denial counts as one, so the callback runs again while
    // the list of questions stays at two.
    h.model().program().requestCaptureAccess([&] { ++done; });
    ASSERT_TRUE(h.settleUntil([&] { return done == 2; }));
    EXPECT_EQ(h.permission->asked.size(), 2u);
    EXPECT_EQ(h.model().diagnostics().report().cameraPermission, "denied");
}

}  // namespace
}  // namespace quelvo::model_test
