#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../model/GameServiceDoubles.hpp"
#include "../../model/ModelHarness.hpp"
#include "../../model/OrganizationDoubles.hpp"
#include "../WindowDoubles.hpp"
#include "base/InternetDate.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/sheets/BroadcastSettingsView.hpp"
#include "views/sheets/YouTubeLaptopApprovalView.hpp"
#include "views/workspace/WorkspaceSheets.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using peers::StandInRequest;

// Turns an endpoint name such as "pair/begin" into its route, both for registering replies and for
// looking up the requests received.
const auto path = model_test::organizationRoute;

// A school of the remembered ending asks, from the settings sheet, for this computer's approval:
// the real lifecycle over the organization stand-in, the sheets over a window of their own.
class SchoolEndingSheetTest : public peers::SecretStoreTest {
  protected:
    // Hides the base class's function of the same name, so it has to call that one itself.
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
    }
    void SetUp() override {
        // The approval lasts 300'000 ms, five minutes, counted from the same clock that the client
        // and the organization model below are given.
        const double expiresAt = millisecondsSince1970(h.wallClock->now()) + 300'000;
        organization.on("POST", path("pair/begin"),
                        model_test::pendingApproval(expiresAt, "0123456789AB"));
        // Claims are answered with "pending", so the code stays on the sheet until the test closes
        // it.
        organization.on("POST", path("pair/claim"), StandInReply::json(R"({"status":"pending"})"));
        const std::string origin = organization.origin();
        lifecycle = std::make_shared<YouTubeLifecycle>(YouTubeLifecycle::Dependencies{
            h.main, h.urls,
            YouTubeControlClient::connection(transport, h.main, *Url::parse(origin)), storage,
            [this, origin](const QuelvoOrganizationBinding& binding) {
                // Runs later, when the lifecycle needs a model for a binding. The origin is
                // captured by value because it is a local of SetUp, which has returned by then.
                return QuelvoOrganizationModel::make(
                    QuelvoOrganizationClient(
                        *Url::parse(origin), binding,
                        QuelvoOrganizationClient::defaultTransport(transport, h.main),
                        *h.wallClock),
                    *storage, false, *h.wallClock, {}, {origin, {binding.resourceId}});
            },
            true, "Gym Laptop"});
        // The harness shares ownership of the lifecycle, while the sheets below get a plain
        // pointer to the same object.
        h.youtubeControl = lifecycle;
        GameSession session = model_test::sessionOf();
        // The approval page opened at the end is expected to carry this same school id. The
        // dereference needs a session that already has its sports part.
        session.sports->schoolId = youtube::durableSchoolID;
        session.watchURL = *Url::parse("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        h.model().broadcast().loadGame(session);
        parent.set_default_size(400, 300);
        parent.present();
        view.follow(h.model().window());
        sheets = std::make_unique<WorkspaceSheets>(
            h.model(), lifecycle.get(), view, [this] { return &parent; }, [] { return true; });
    }
    void TearDown() override {
        // The sheets refer to the model, the view state, the parent window and the lifecycle, so
        // they go first. A test that stops early may leave an approval open, which the last call
        // cancels.
        sheets.reset();
        parent.destroy();
        lifecycle->cancelYouTubeLaptopApproval();
    }
    // Gives the content of the sheet on show if it has the requested type. With no sheet, another
    // kind of sheet or other content the result is nullptr, so it can be polled while sheets
    // change.
    template <typename Content>
    Content* shown() {
        auto* sheet = dynamic_cast<ModalSheet*>(sheets->presenter().shown());
        return sheet ? dynamic_cast<Content*>(&sheet->content()) : nullptr;
    }
    model_test::ModelHarness h;
    peers::HttpsStandIn organization;
    HttpsTransport transport{HttpsTransport::Configuration{organization.caCertificatePath()}};
    std::shared_ptr<const RelayCredentialStorage> storage =
        std::make_shared<KeychainRelayCredentialStorage>(serviceName("ending"));
    std::shared_ptr<YouTubeLifecycle> lifecycle;
    WorkspaceViewState view;
    Gtk::Window parent;
    std::unique_ptr<WorkspaceSheets> sheets;
};

TEST_F(SchoolEndingSheetTest, TheSettingsSheetGivesWayToTheLaptopApprovalWithItsCode) {
    view.showBroadcastSettings.assign(true);
    BroadcastSettingsView* settings = shown<BroadcastSettingsView>();
    ASSERT_TRUE(settings);
    settings->help().set_expanded(true);
    click(button(*settings, "Authorize YouTube controls\u2026"));
    EXPECT_FALSE(view.showBroadcastSettings.get());

    // First the executor runs until the flag is raised, then GTK iterates until the sheet exists.
    // The settings pointer is not used from here on, as its sheet has been told to close.
    ASSERT_TRUE(h.main.runUntil([&] { return view.showYouTubeLaptopApproval.get(); }, 30s));
    ASSERT_TRUE(iterateUntil([&] { return shown<YouTubeLaptopApprovalView>() != nullptr; }));
    YouTubeLaptopApprovalView& approval = *shown<YouTubeLaptopApprovalView>();
    EXPECT_EQ(approval.code().get_text().raw(), "0123456789AB");
    // The name sent is the computer name given to the lifecycle in SetUp.
    EXPECT_EQ(json::parse(organization.requestsTo(path("pair/begin")).at(0).body)["name"],
              "Gym Laptop");
    screenshot(approval, "school-ending-sheet");
    click(button(approval, "Open Keldmoor"));
    // The whole list is compared, so exactly one page may have been opened.
    EXPECT_EQ(
        h.urls->opened,
        std::vector<std::string>{
            YouTubeLifecycle::laptopApprovalPage(youtube::durableSchoolID, "0123456789AB").text()});

    // Closing has to clear three things: the sheet, the flag that presented it and the lifecycle's
    // approval. A flag left raised would still ask for the sheet.
    click(button(approval, "Done"));
    EXPECT_TRUE(iterateUntil([&] { return sheets->presenter().shown() == nullptr; }));
    EXPECT_FALSE(view.showYouTubeLaptopApproval.get());
    EXPECT_FALSE(lifecycle->youtubeLaptopApproval().get());
}

}  // namespace
}  // namespace quelvo::window_test
