/*
 * Checks that requests sent through the model's WindowRequests reach the flags of
 * WorkspaceViewState, and that open setup screens are reported back the other way to UpdateSafety.
 * The harness supplies both ends already connected, and one test connects a second, short-lived
 * view state to see that it leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "ModelHarness.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "model/presentation/WorkspaceViewState.hpp"

namespace quelvo::model_test {
namespace {

using Flag = Published<bool, Unowned> WorkspaceViewState::*;

// Pairs a sheet with the flag it drives. The position in this table is also the position in the
// vector from shownScreens, so expected[i] belongs to screens[i]; a new sheet needs just a new
// row.
const std::pair<Sheet, Flag> screens[] = {
    {Sheet::about, &WorkspaceViewState::showAbout},
    {Sheet::broadcastSettings, &WorkspaceViewState::showBroadcastSettings},
    {Sheet::firstRun, &WorkspaceViewState::showFirstRun},
    {Sheet::scorekeeper, &WorkspaceViewState::showScorekeeper},
    {Sheet::youtubeLaptopApproval, &WorkspaceViewState::showYouTubeLaptopApproval},
    {Sheet::manualBroadcastEnd, &WorkspaceViewState::showManualBroadcastEnd},
};

// Every screen but the asked one stays as it was.
std::vector<bool> shownScreens(const WorkspaceViewState& view) {
    std::vector<bool> shown;
    for (const auto& [sheet, flag] : screens) shown.push_back((view.*flag).get());
    return shown;
}

TEST(WorkspaceViewStateTest, EachRequestShowsAndClosesItsOwnScreenAlone) {
    ModelHarness harness;
    WindowRequests& requests = harness.model().window();
    WorkspaceViewState& view = harness.window;
    for (std::size_t i = 0; i < std::size(screens); ++i) {
        const auto& [sheet, flag] = screens[i];
        SCOPED_TRACE(i);
        std::vector<bool> expected(std::size(screens), false);
        expected[i] = true;
        requests.show(sheet);
        EXPECT_EQ(shownScreens(view), expected);
        // Counting starts after the first show, so the repeated show must leave it at 0 and the
        // close brings it to exactly 1.
        int notified = 0;
        sigc::connection counting = (view.*flag).changed().connect([&] { ++notified; });
        requests.show(sheet);
        EXPECT_EQ(notified, 0) << "a screen already shown is not notified again";
        requests.close(sheet);
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(shownScreens(view), std::vector<bool>(std::size(screens), false));
        // The slot refers to this iteration's notified, while the view lives on into the next one,
        // so it has to be disconnected here.
        counting.disconnect();
    }
}

// An update must not restart under the operator's setup, whichever of the two screens is open.
TEST(WorkspaceViewStateTest, TheModelKnowsASetupScreenIsOpenUntilBothAreClosed) {
    ModelHarness harness;
    WorkspaceViewState& view = harness.window;
    // Reads the safety state anew on each call, so the checks below see the flags as they are at
    // that moment.
    const auto setupOpen = [&] { return UpdateSafety::of(harness.model()).setupOpen; };
    EXPECT_FALSE(setupOpen());
    view.showBroadcastSettings.assign(true);
    EXPECT_TRUE(setupOpen());
    EXPECT_TRUE(UpdateSafety::of(harness.model()).any());
    view.showFirstRun.assign(true);
    view.showBroadcastSettings.assign(false);
    EXPECT_TRUE(setupOpen());
    view.showFirstRun.assign(false);
    EXPECT_FALSE(setupOpen());
    view.showAbout.assign(true);
    view.showScorekeeper.assign(true);
    EXPECT_FALSE(setupOpen()) << "only the two setup screens hold an update";
}

// The inner view state follows the same requests as the harness's own and is then destroyed. The
// assertion inside the block proves it really was connected; without that, the later requests
// would show nothing about disconnecting. Those must still reach the surviving view.
TEST(WorkspaceViewStateTest, AViewStateGoneBeforeTheModelTakesNoMoreRequests) {
    ModelHarness harness;
    WindowRequests& requests = harness.model().window();
    {
        WorkspaceViewState gone;
        gone.follow(requests);
        gone.showFirstRun.assign(true);
        ASSERT_TRUE(requests.setupOpen().get());
        gone.showFirstRun.assign(false);
    }
    requests.show(Sheet::firstRun);
    requests.ask(WindowStep::cancel);
    EXPECT_TRUE(harness.window.showFirstRun.get());
    EXPECT_TRUE(harness.window.confirmCancelBroadcast.get());
}

}  // namespace
}  // namespace quelvo::model_test
