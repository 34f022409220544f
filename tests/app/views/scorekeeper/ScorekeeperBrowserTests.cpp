#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/TestScorekeeperSite.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelaySettings.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/QuelvoScoringSessionBroker.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "scoring/ScoringServiceStandIn.hpp"
#include "web/ScorekeeperBrowser.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::ScoringServiceStandIn;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid deviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
const std::string scopeID = "district-7";
// The same instant as `clock` below, 1772366400 s times 1000, so the service and the broker agree
// on the time; change the two together.
const double nowMilliseconds = 1772366400000.0;
const std::string commandPath = "/v2/scorekeeper/command";

class ScorekeeperBrowserTest : public peers::SecretStoreTest {
  protected:
    // One site for the whole suite: the web process's network side outlives each test's
    // session and keeps to the certificate it first met on the port.
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        view_test::startGtk();
        siteServer = new peers::HttpsStandIn({"localhost"}, 443);
        view_test::serveScorekeeperSite(*siteServer, {game, otherGame}, "https://127.0.0.1");
    }
    static void TearDownTestSuite() {
        delete siteServer;
        siteServer = nullptr;
        peers::SecretStoreTest::TearDownTestSuite();
    }

    void SetUp() override {
        // The site's request log spans the suite, so tests subtract this count: with 3 loads
        // logged before and 4 now, the test itself caused 1.
        earlierPageLoads = pageLoads();
        // Stored under the same server and scope the broker is built with, so it can be found when
        // the page connects; the connect answer then carries this deviceID.
        vault.save({client.server().text(),
                    scopeID,
                    deviceID,
                    {QuelvoDeviceCapability::scorekeeping},
                    Secret(testing::scoringToken(relay::deviceTokenPrefix))});
        view_test::trustCertificate(browser->networkSession(), site.serverCertificatePath(),
                                    {"localhost", "127.0.0.1"});
        window.set_default_size(900, 600);
    }
    void TearDown() override {
        browser.reset();
        vault.forget(client.server(), scopeID);
    }

    // Shows the page of `id` in a window, with the route's broker.
    void openGame(const Uuid& id) {
        // The order matters: a device-only browser opens nothing without a broker, and
        // presentation values are taken for the selected game alone. The colour goes in as "
        // #12ab34 " and reaches the page as "#12AB34".
        browser->setScoringBroker(broker);
        browser->selectGame(id);
        browser->configurePresentation(id, std::string(" #12ab34 "), std::nullopt);
        browser->open();
        // A failed ASSERT leaves this helper but not the calling test, so callers still check the
        // reports they get.
        ASSERT_TRUE(browser->webView().get());
        window.set_child(*Glib::wrap(GTK_WIDGET(browser->webView().get())));
        window.present();
    }

    // The page's reports named `name`, waiting until there are `count` of them.
    std::vector<json> reports(const std::string& name, std::size_t count = 1) {
        // The list may be shorter than `count` when the wait runs out. That records a failure but
        // still returns, so callers assert the size before they index.
        const std::vector<json> found = pageReports.waitFor(name, count);
        if (found.size() < count) {
            ADD_FAILURE() << "no report " << name << "; message "
                          << browser->message().get().value_or("none") << ", loading "
                          << browser->loading().get() << ", page requests "
                          << pageLoads() - earlierPageLoads << ", view at "
                          << (browser->webView().get()
                                  ? webkit_web_view_get_uri(browser->webView().get())
                                  : "none");
        }
        return found;
    }

    std::size_t pageLoads() const {
        return site.requestsTo("/game/" + game.lowerText() + "/scorekeeper").size();
    }

    static inline peers::HttpsStandIn* siteServer = nullptr;
    // Bound when a test's fixture object is built, which is after SetUpTestSuite has set the
    // pointer. Later members depend on earlier ones: the client on the transport, the broker on
    // client, vault and clock. The browser is declared last and so is destroyed first.
    peers::HttpsStandIn& site = *siteServer;
    view_test::PageReports pageReports{site};
    std::size_t earlierPageLoads = 0;
    ScoringServiceStandIn service{nowMilliseconds};
    GLibMainExecutor main;
    ManualWallClock clock{WallTime{std::chrono::seconds(1772366400)}};
    HttpsTransport transport{HttpsTransport::Configuration{service.http.caCertificatePath()}};
    HTTPSQuelvoScoringSessionClient client{
        *Url::parse(service.http.origin()),
        HTTPSQuelvoScoringSessionClient::defaultExchange(transport, main)};
    KeychainRelayCredentialStorage storage{serviceName("scorekeeper")};
    QuelvoDeviceApprovalVault vault{storage};
    std::shared_ptr<QuelvoScoringSessionBroker> broker =
        std::make_shared<QuelvoScoringSessionBroker>(client, scopeID, vault, clock);
    InMemoryDefaultsStore preferences;
    peers::TemporaryFolder websiteData;
    Gtk::Window window;
    std::unique_ptr<ScorekeeperBrowser> browser = std::make_unique<ScorekeeperBrowser>(
        true, "localhost", preferences, main, websiteData.path().string());
};

TEST_F(ScorekeeperBrowserTest, ThePageConnectsAndItsCommandIsAppliedWhileAForeignFrameIsRefused) {
    openGame(game);
    const auto connect = reports("connect");
    ASSERT_EQ(connect.size(), 1u);
    EXPECT_EQ(
        connect[0]["result"],
        json({{"value", {{"gameId", game.upperText()}, {"deviceId", deviceID.upperText()}}}}));
    EXPECT_EQ(connect[0]["presentation"], json({{"primary", "#12AB34"}}));
    EXPECT_EQ(connect[0]["document"], browser->queueHealth()->documentID().lowerText());

    const auto command = reports("command");
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(command[0]["result"]["value"]["applied"], true) << command[0].dump();

    const auto hostile = reports("hostile");
    ASSERT_EQ(hostile.size(), 1u);
    const json refused = {{"error", QuelvoScorekeeperMessageBridge::refusedText}};
    // The frame's `own` and `forged` messages must get the exact refusal text. For `parent` any
    // failure will do, as long as no value came back.
    EXPECT_EQ(hostile[0]["result"]["own"], refused) << hostile[0].dump();
    EXPECT_EQ(hostile[0]["result"]["forged"], refused) << hostile[0].dump();
    EXPECT_FALSE(hostile[0]["result"]["parent"].contains("value")) << hostile[0].dump();
    // Only the page's own command reached the scoring service.
    EXPECT_EQ(service.sent(commandPath), 1u);
    EXPECT_FALSE(browser->message().get());

    view_test::iterateUntil([&] { return !browser->loading().get(); }, 30);
    EXPECT_TRUE(view_test::saveWebViewSnapshot(browser->webView().get(), "scorekeeper-browser"));
}

TEST_F(ScorekeeperBrowserTest, AnInPageMoveToAnotherGameHidesTheViewAndEndsItsDocument) {
    openGame(game);
    ASSERT_EQ(reports("connect").size(), 1u);
    const Uuid before = browser->queueHealth()->documentID();
    WebKitWebView* view = browser->webView().get();
    // pushState changes the address without loading a page, so there is no page load to stop; the
    // browser has to react to the changed address.
    const std::string move =
        "history.pushState({}, '', '/game/" + otherGame.lowerText() + "/scorekeeper');";
    webkit_web_view_evaluate_javascript(view, move.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    ASSERT_TRUE(view_test::iterateUntil([&] { return browser->message().get().has_value(); }, 30));
    EXPECT_EQ(browser->message().get(), ScorekeeperBrowser::offPageDeviceText);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(view)));
    // A new document id and an empty game id show that the queue health no longer belongs to the
    // hidden page.
    EXPECT_NE(browser->queueHealth()->documentID(), before);
    EXPECT_FALSE(browser->queueHealth()->gameID());

    // Reload brings back the game's own page, not the refused address.
    browser->reload();
    // Reports add up over the test: one connect from the first load and one from the reload make
    // two.
    ASSERT_EQ(reports("connect", 2).size(), 2u);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view)));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view)),
              ScorekeeperNavigation::gameURL(game, "localhost").text());
}

TEST_F(ScorekeeperBrowserTest, ANavigationOffTheGamePageIsStoppedWithTheBlockedText) {
    openGame(game);
    ASSERT_EQ(reports("connect").size(), 1u);
    // A real navigation this time, on the accepted host but off the game's path: matching the host
    // is not enough.
    webkit_web_view_evaluate_javascript(browser->webView().get(),
                                        "location.href = 'https://localhost/terms';", -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(view_test::iterateUntil([&] { return browser->message().get().has_value(); }, 30));
    EXPECT_EQ(browser->message().get(), ScorekeeperBrowser::blockedDeviceText);
    EXPECT_FALSE(browser->loading().get());
}

TEST_F(ScorekeeperBrowserTest, AnEndedContentProcessAsksForAReload) {
    openGame(game);
    ASSERT_EQ(reports("connect").size(), 1u);
    // Ends the process that runs the page while the view widget lives on. The browser keeps that
    // view, and a reload can fill it again.
    webkit_web_view_terminate_web_process(browser->webView().get());
    ASSERT_TRUE(view_test::iterateUntil([&] { return browser->message().get().has_value(); }, 30));
    EXPECT_EQ(browser->message().get(), ScorekeeperBrowser::reloadNeededText);
    EXPECT_FALSE(browser->queueHealth()->gameID());
    EXPECT_TRUE(browser->webView().get());

    // The new content process may meet a connection the test site just closed: the operator
    // reloads again, as the interrupted text asks.
    for (int attempt = 0; attempt < 3 && pageReports.named("connect").size() < 2; ++attempt) {
        browser->reload();
        // Either result ends this wait. A second connect also ends the loop, an interruption leads
        // to the next try, and after three tries without a connect the assertion below fails.
        view_test::iterateUntil(
            [&] {
                return pageReports.named("connect").size() >= 2 ||
                       browser->message().get() == ScorekeeperBrowser::interruptedText;
            },
            60);
    }
    ASSERT_EQ(reports("connect", 2).size(), 2u);
    EXPECT_EQ(reports("connect", 2)[1]["result"]["value"]["gameId"], game.upperText());
}

TEST_F(ScorekeeperBrowserTest, PageScaleTakesOnlyTheThreeSizesAndZoomsWithoutReload) {
    EXPECT_EQ(browser->pageScale().get(), 0.85);
    // 0.9 is not an accepted size, so it is dropped without being stored. The sizes seen to work
    // here are 0.75, 1.0 and the default 0.85.
    browser->setPageScale(0.9);
    EXPECT_FALSE(preferences.doubleValue(ScorekeeperBrowser::pageScaleKey));
    openGame(game);
    ASSERT_EQ(reports("connect").size(), 1u);
    browser->setPageScale(0.75);
    EXPECT_EQ(preferences.doubleValue(ScorekeeperBrowser::pageScaleKey), 0.75);
    EXPECT_EQ(webkit_web_view_get_zoom_level(browser->webView().get()), 0.75);
    // Still one load after the zoom, so the page and what it holds in memory outlived the change.
    EXPECT_EQ(pageLoads() - earlierPageLoads, 1u);

    // Written to the store directly, past the setter's check. A new browser falls back to 0.85 on
    // 0.9 but keeps 1.0, so stored values are checked at construction too.
    preferences.setDouble(ScorekeeperBrowser::pageScaleKey, 0.9);
    ScorekeeperBrowser fresh(true, "localhost", preferences, main, websiteData.path().string());
    EXPECT_EQ(fresh.pageScale().get(), 0.85);
    preferences.setDouble(ScorekeeperBrowser::pageScaleKey, 1.0);
    ScorekeeperBrowser stored(true, "localhost", preferences, main, websiteData.path().string());
    EXPECT_EQ(stored.pageScale().get(), 1.0);
}

TEST_F(ScorekeeperBrowserTest, WithoutABrokerTheDeviceOnlyPageStaysClosed) {
    browser->selectGame(game);
    browser->open();
    EXPECT_FALSE(browser->webView().get());
    EXPECT_EQ(browser->message().get(), ScorekeeperBrowser::noBrokerText);
    // In this mode even the right address of the selected game is refused, and the new text
    // replaces the earlier message.
    EXPECT_FALSE(browser->useAccessLink(ScorekeeperNavigation::gameURL(game, "localhost").text()));
    EXPECT_EQ(browser->message().get(), ScorekeeperBrowser::pastedLinkInDeviceText);
}

TEST_F(ScorekeeperBrowserTest, PresentationValuesAreCheckedAndOnlyForTheirGame) {
    browser->selectGame(game);
    // The prefix has 17 characters, so 2032 letters bring the address to 2049, a length that gets
    // the logo dropped while the colour beside it is kept.
    const std::string longLogo = "https://cdn.test/" + std::string(2049 - 17, 'a');
    ASSERT_EQ(longLogo.size(), 2049u);
    browser->configurePresentation(game, std::string("#abcdef"), longLogo);
    // The exact text matters: with the object frozen and the property neither writable nor
    // configurable, scripts in the page cannot alter or swap the values.
    EXPECT_EQ(browser->presentationScript(),
              "Object.defineProperty(window, 'zorvantaQuelvoPresentation', { value: "
              "Object.freeze({\"primary\":\"#ABCDEF\"}), writable: false, configurable: false });");
    // Five digits and a plain http address both fail, yet the script remains, with an empty
    // object.
    browser->configurePresentation(game, std::string("#abcde"),
                                   std::string("http://cdn.test/l.png"));
    EXPECT_NE(browser->presentationScript()->find("Object.freeze({})"), std::string::npos);
    browser->configurePresentation(game, std::nullopt, std::string("https://cdn.test/l.png"));
    EXPECT_NE(browser->presentationScript()->find(R"({"logo":"https://cdn.test/l.png"})"),
              std::string::npos);
    // Values for a game that is not selected leave no script at all, not even the one from the
    // previous call.
    browser->configurePresentation(otherGame, std::string("#abcdef"), std::nullopt);
    EXPECT_FALSE(browser->presentationScript());
}

TEST_F(ScorekeeperBrowserTest, SignInModeTakesOnlyThisGamesLinks) {
    ScorekeeperBrowser signIn(false, "localhost", preferences, main, websiteData.path().string());
    const std::string link =
        ScorekeeperNavigation::gameURL(game, ScorekeeperNavigation::liveHost).text();
    // No game is selected yet, so the link has nothing to match and is refused although it is well
    // formed.
    EXPECT_FALSE(signIn.useAccessLink(link));
    EXPECT_EQ(signIn.message().get(), ScorekeeperBrowser::refusedLinkText);

    signIn.selectGame(game);
    EXPECT_FALSE(signIn.message().get());
    EXPECT_FALSE(signIn.useAccessLink(
        ScorekeeperNavigation::gameURL(otherGame, ScorekeeperNavigation::liveHost).text()));
    EXPECT_EQ(signIn.message().get(), ScorekeeperBrowser::refusedLinkText);
    EXPECT_FALSE(signIn.webView().get());

    // Selecting the same game again keeps the message; another game clears it.
    signIn.selectGame(game);
    EXPECT_EQ(signIn.message().get(), ScorekeeperBrowser::refusedLinkText);
    signIn.selectGame(otherGame);
    EXPECT_FALSE(signIn.message().get());
}

TEST_F(ScorekeeperBrowserTest, SelectingAnotherGameDiscardsTheViewAndTellsTheBroker) {
    openGame(game);
    ASSERT_EQ(reports("connect").size(), 1u);
    // Opening a page that is already open must not load it again, so the count stays at 1.
    browser->open();
    EXPECT_EQ(pageLoads() - earlierPageLoads, 1u);
    const Uuid before = browser->queueHealth()->documentID();
    browser->selectGame(otherGame);
    EXPECT_FALSE(browser->webView().get());
    EXPECT_EQ(browser->queueHealth()->gameID(), otherGame);
    EXPECT_NE(browser->queueHealth()->documentID(), before);
    // The broker now serves the new game: a command for the old one is refused.
    const auto command = QuelvoScoringCommand::read(testing::commandDocument(game, Uuid::random()));
    // Becomes true on an error outcome; a command that went through would leave it false and let
    // the wait run out.
    bool refused = false;
    spawn(main, broker->execute(command),
          [&](Outcome<QuelvoScoringResult> outcome) { refused = outcome.error() != nullptr; });
    EXPECT_TRUE(view_test::iterateUntil([&] { return refused; }, 30));
}

}  // namespace
}  // namespace quelvo
