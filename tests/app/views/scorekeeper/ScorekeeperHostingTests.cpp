#include "views/scorekeeper/ScorekeeperHosting.hpp"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "app/model/GameServiceDoubles.hpp"
#include "app/model/ModelHarness.hpp"
#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/ScoringAccessFixture.hpp"
#include "assembly/ApplicationParts.hpp"
#include "model/BroadcastState.hpp"
#include "model/LocalScoring.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"
#include "views/shell/QuelvoMainWindow.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// The approval settings and the game sessions both name this team, which is what lets the saved
// approval cover the games loaded here.
const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const Uuid localGame = *Uuid::parse("5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b");

// The main window's right-hand scorekeeper over the real model and the real coordinator: the
// scoring and pairing services played by the stand-in, the approval kept in the real secret
// store, the page in a real web view that loads nothing off this host.
class ScorekeeperHostingTest : public view_test::ScoringAccessFixture {
  protected:
    ScorekeeperHostingTest() : ScoringAccessFixture("scorekeeper-hosting") {}
    void SetUp() override {
        // The approval and the info switch are in place before the coordinator and the model are
        // set up, so both start from them.
        saveDeviceApproval();
        harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
        makeScoring(testing::deviceScoringInfo(scopeID, team, service.http.origin()));
        QuelvoModel& model = harness.model();
        local = ApplicationParts::makeLocalScorekeeper(model.localScoring());
        // The hosting works over the model, the local scorekeeper and the scoring parts without
        // owning them, so it must be destroyed before they are; TearDown keeps that order.
        hosting = std::make_unique<ScorekeeperHosting>(
            model.localScoring(), *local,
            QuelvoMainWindow::scorekeeperOperations(model, harness.window, *scoring),
            harness.window, *scoring, QuelvoOrganizationAccessView::approvalOnly);
        window.set_default_size(420, 720);
        window.set_child(*hosting);
        window.present();
    }
    void TearDown() override {
        window.unset_child();
        hosting.reset();
        local.reset();
        scoring.reset();
        forgetDeviceApproval();
    }
    BroadcastState& broadcast() { return harness.model().broadcast(); }

    model_test::ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<LocalScorekeeper> local;
    std::unique_ptr<ScorekeeperHosting> hosting;
};

TEST_F(ScorekeeperHostingTest, ShowingTheScorekeeperAsksForAccessThenOpensTheGamesPage) {
    broadcast().loadGame(testing::teamGameSession(game, team));
    EXPECT_TRUE(hosting->devicePanel().get_parent());
    EXPECT_FALSE(hosting->localPanel().get_parent());
    // The model reads the embedded page's queue reports.
    EXPECT_EQ(scoring->browser().queueHealth().use_count(), 2);

    // The approval is saved but not yet confirmed, so showing the scorekeeper brings up the access
    // sheet first instead of the page.
    harness.window.showScorekeeper.assign(true);
    QuelvoScoringCoordinator& coordinator = scoring->coordinator();
    ASSERT_TRUE(view_test::iterateUntil([&] { return coordinator.showApproval().get(); }));
    ScorekeepingAccessSheet* sheet = hosting->devicePanel().accessSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(view_test::iterateUntil([&] { return sheet->get_visible(); }));
    EXPECT_TRUE(view_test::shows(*sheet, "North High"));

    // The sheet's approval view confirms the saved approval, and the page the operator asked
    // for opens at once.
    ASSERT_TRUE(view_test::iterateUntil([&] { return coordinator.ready().get(); }, 30));
    // Being ready and having a web view are separate steps, so each gets its own wait.
    ASSERT_TRUE(
        view_test::iterateUntil([&] { return scoring->browser().webView().get() != nullptr; }, 30));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(scoring->browser().webView().get())),
              ScorekeeperNavigation::gameURL(game, ScorekeeperNavigation::liveHost).text());
    view_test::drainEvents();
    view_test::screenshot(window, "scorekeeper-hosting-approved");

    view_test::click(view_test::button(*sheet, "Done"));
    EXPECT_FALSE(sheet->get_visible());
    EXPECT_FALSE(coordinator.showApproval().get());

    // Back to the broadcast controls, then another game: the coordinator follows it.
    view_test::click(view_test::button(hosting->devicePanel(), "Back to Broadcast"));
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    // A random id cannot be mistaken for the first game. The scorekeeper is hidden by now, yet the
    // browser's selection must still follow the model.
    const Uuid second = Uuid::random();
    broadcast().loadGame(testing::teamGameSession(second, team));
    EXPECT_EQ(scoring->browser().gameID().get(), second);
}

TEST_F(ScorekeeperHostingTest, ALocalGameTakesTheColumnFromTheEmbeddedScorekeeper) {
    // No broadcast game is loaded here: local scoring alone swaps the panels, and stopping it
    // swaps them back. Events are drained before each look so that pending changes have been
    // applied.
    harness.model().localScoring().scoreLocally(localGame);
    view_test::drainEvents();
    EXPECT_TRUE(hosting->localPanel().get_parent());
    EXPECT_FALSE(hosting->devicePanel().get_parent());
    harness.model().localScoring().stopScoringLocally();
    view_test::drainEvents();
    EXPECT_FALSE(hosting->localPanel().get_parent());
    EXPECT_TRUE(hosting->devicePanel().get_parent());
}

}  // namespace
}  // namespace quelvo
