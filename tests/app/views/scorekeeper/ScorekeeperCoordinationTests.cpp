#include "web/ScorekeeperCoordination.hpp"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/ScoringAccessFixture.hpp"
#include "app/views/scorekeeper/TestScorekeeperSite.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "peers/ConnectTunnelProxy.hpp"
#include "relay/RelayFixtures.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "scoring/ScoringFixtures.hpp"
#include "scoring/ScoringServiceStandIn.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::StandInReply;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const std::string previewHost = "quelvo-score-e2e7.preview.zorvanta.invalid";
const std::string hostileHost = "frames.elsewhere.invalid";
const std::string statusPath = "/v2/devices/status";
const std::string handoffPath = "/v2/scorekeeper/handoff";
const std::string commandPath = "/v2/scorekeeper/command";

// A private pilot build of `settings`: it shows the scorekeeper of its preview host.
InfoDictionary privatePilot(json settings) {
    settings["QuelvoReleaseChannel"] = QuelvoScoringRehearsal::privatePilotChannel;
    settings["QuelvoPrivateScoringPreviewHost"] = previewHost;
    return InfoDictionary(settings);
}

// The main window's coordinator and browser as the application makes them: the scoring and
// pairing services played by the stand-in, the approval in the real secret store, and the page
// served on this host under the preview host's name, reached through a loopback proxy that
// tunnels to nothing else.
class ScorekeeperCoordinationTest : public view_test::ScoringAccessFixture {
  protected:
    ScorekeeperCoordinationTest() : ScoringAccessFixture("scorekeeper-coordination") {}
    void SetUp() override {
        view_test::serveScorekeeperSite(site, {game}, "https://" + hostileHost);
        window.set_default_size(900, 600);
    }
    void TearDown() override {
        window.unset_child();
        scoring.reset();
        forgetDeviceApproval();
        forgetOrganizationApproval(binding);
    }

    // The build of `settings` as the application makes it, its pages reached only through
    // the proxy.
    void make(json settings) {
        makeScoring(privatePilot(std::move(settings)));
        WebKitNetworkSession* session = scoring->browser().networkSession();
        view_test::sendThroughProxy(session, proxy.url());
        view_test::trustCertificate(session, site.serverCertificatePath(),
                                    {previewHost, hostileHost});
    }

    ScorekeeperBrowser& browser() { return scoring->browser(); }

    // The page's report named `name`; a failure saying where the page stands when none came.
    json report(const std::string& name) {
        const std::vector<json> found = reports.waitFor(name);
        if (found.empty()) {
            WebKitWebView* view = browser().webView().get();
            ADD_FAILURE() << "no report " << name << "; message "
                          << browser().message().get().value_or("none") << ", view at "
                          << (view ? webkit_web_view_get_uri(view) : "none");
            return json::object();
        }
        return found.front();
    }

    peers::HttpsStandIn site{{previewHost, hostileHost}};
    peers::ConnectTunnelProxy proxy{{{previewHost, site.port()}, {hostileHost, site.port()}}};
    view_test::PageReports reports{site};
    Gtk::Window window;
    const QuelvoOrganizationBinding binding{QuelvoOrganizationBinding::Kind::teams, team};
};

TEST_F(ScorekeeperCoordinationTest, ThePreviewHostsPageScoresThroughTheCoordinatorOnceApproved) {
    saveDeviceApproval();
    make(testing::deviceScoringSettings(scopeID, team, service.http.origin()));
    QuelvoScoringCoordinator& coordinator = scoring->coordinator();
    EXPECT_EQ(browser().trustedHost(), previewHost);
    browser().configurePresentation(game, std::string("#12ab34"), std::nullopt);

    // The operator asks for the page: the saved approval is found, but nothing opens before
    // the service confirms it.
    coordinator.open(testing::teamGameSession(game, team));
    const std::shared_ptr<QuelvoDevicePairingModel> approval = coordinator.approval().get();
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->state().kind, QuelvoDevicePairingModel::State::Kind::saved);
    EXPECT_FALSE(coordinator.ready().get());
    EXPECT_FALSE(browser().webView().get());
    EXPECT_FALSE(browser().scoringBroker());

    spawn(main, approval->checkAccess(), [](Outcome<void>) {});
    ASSERT_TRUE(view_test::iterateUntil(
        [&] { return coordinator.ready().get() && browser().webView().get(); }, 30));
    EXPECT_EQ(service.lastBearer(statusPath), "Bearer " + testing::relayDeviceToken);
    WebKitWebView* view = browser().webView().get();
    window.set_child(*Glib::wrap(GTK_WIDGET(view)));
    window.present();
    const std::string page = ScorekeeperNavigation::gameURL(game, previewHost).text();
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), page);

    // The page connects under this computer's approval and reads the health document.
    const json connect = report("connect");
    EXPECT_EQ(
        connect["result"],
        json({{"value",
               {{"gameId", game.upperText()}, {"deviceId", testing::relayDeviceID.upperText()}}}}))
        << connect.dump();
    EXPECT_EQ(connect["location"], page);
    EXPECT_EQ(connect["presentation"], json({{"primary", "#12AB34"}}));
    EXPECT_EQ(connect["document"], browser().queueHealth()->documentID().lowerText());
    EXPECT_EQ(service.lastBearer(handoffPath), "Bearer " + testing::relayDeviceToken);

    // This route reads no snapshots: the page is told in our words, and nothing is asked.
    const json snapshot = report("snapshot");
    EXPECT_EQ(snapshot["result"],
              json({{"error", QuelvoScorekeeperMessageBridge::notConfirmedText}}));

    // The command reaches the service as the page wrote it, under the lease, and is answered.
    const json command = report("command");
    EXPECT_EQ(command["result"]["value"]["applied"], true) << command.dump();
    const auto sent = service.http.requestsTo(commandPath);
    ASSERT_EQ(sent.size(), 1u);
    const json body = json::parse(sent[0].body);
    EXPECT_EQ(body["gameId"], game.lowerText());
    EXPECT_EQ(body["action"], "add-play");
    EXPECT_EQ(body["payload"], json({{"kind", "point"}}));
    EXPECT_EQ(Uuid::parse(command["result"]["value"].value("requestId", "")),
              Uuid::parse(body["requestId"].get<std::string>()));
    EXPECT_EQ(service.lastBearer(commandPath),
              "Bearer " + testing::ScoringServiceStandIn::leaseToken(1));

    // The other origin's frame gets nothing through, and nothing of it reached the service.
    const json hostile = report("hostile");
    const json refused = {{"error", QuelvoScorekeeperMessageBridge::refusedText}};
    EXPECT_EQ(hostile["result"]["own"], refused) << hostile.dump();
    EXPECT_EQ(hostile["result"]["forged"], refused) << hostile.dump();
    EXPECT_FALSE(hostile["result"]["parent"].contains("value")) << hostile.dump();
    EXPECT_EQ(service.sent(commandPath), 1u);
    EXPECT_FALSE(browser().message().get());

    // Every page came through the tunnels to this host, the preview host's first.
    const std::vector<std::string> asked = proxy.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), previewHost + ":443");
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
    for (const peers::StandInRequest& request : site.requests()) {
        const std::string host = request.headers.find("Host").value_or("");
        EXPECT_TRUE(host == previewHost || host == hostileHost) << request.path << " " << host;
    }

    view_test::iterateUntil([&] { return !browser().loading().get(); }, 30);
    EXPECT_TRUE(view_test::saveWebViewSnapshot(view, "scorekeeper-preview-host"));
}

TEST_F(ScorekeeperCoordinationTest, OnTheOrganizationRouteThePageReadsTheGamesSnapshot) {
    saveOrganizationApproval(binding);
    answerOrganizationConnected(binding);
    service.http.on("POST", organizationPath("scoring/snapshot"),
                    StandInReply::json(testing::scoringSnapshot(game, 2).dump()));
    make(testing::organizationScoringSettings(team, service.http.origin()));
    QuelvoScoringCoordinator& coordinator = scoring->coordinator();

    // The approval is confirmed by the service before the page opens.
    coordinator.open(testing::teamGameSession(game, team));
    ASSERT_TRUE(view_test::iterateUntil(
        [&] { return coordinator.ready().get() && browser().webView().get(); }, 30));
    WebKitWebView* view = browser().webView().get();
    window.set_child(*Glib::wrap(GTK_WIDGET(view)));
    window.present();

    // The page connects under the organization approval, offered snapshot reads.
    const json connect = report("connect");
    EXPECT_EQ(connect["result"], json({{"value",
                                        {{"gameId", game.upperText()},
                                         {"deviceId", testing::relayDeviceID.upperText()},
                                         {"snapshotRead", true}}}}))
        << connect.dump();
    // One lease confirmed the game, the page's connect took a fresh one.
    EXPECT_EQ(service.sent(organizationPath("scoring/session")), 2u);

    // The snapshot reaches the page as the service sent it, asked under the approval itself.
    const json snapshot = report("snapshot");
    EXPECT_EQ(snapshot["result"], json({{"value", testing::scoringSnapshot(game, 2)}}))
        << snapshot.dump();
    const auto read = service.http.requestsTo(organizationPath("scoring/snapshot"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(json::parse(read[0].body)["gameId"], game.lowerText());
    EXPECT_EQ(service.lastBearer(organizationPath("scoring/snapshot")),
              "Bearer " + std::string(organization::deviceTokenPrefix) + testing::relayTokenBody);

    // The command goes under the page's lease and is answered.
    const json command = report("command");
    EXPECT_EQ(command["result"]["value"]["applied"], true) << command.dump();
    EXPECT_EQ(service.sent(organizationPath("scoring/command")), 1u);
    EXPECT_EQ(service.lastBearer(organizationPath("scoring/command")),
              "Bearer " + testing::ScoringServiceStandIn::leaseToken(2));

    // The other origin's frame reads nothing either.
    report("hostile");
    EXPECT_EQ(service.sent(organizationPath("scoring/snapshot")), 1u);
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
    view_test::iterateUntil([&] { return !browser().loading().get(); }, 30);
    EXPECT_TRUE(view_test::saveWebViewSnapshot(view, "scorekeeper-organization-route"));
}

}  // namespace
}  // namespace quelvo
