#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/TestScorekeeperSite.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "peers/ConnectTunnelProxy.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "web/ScorekeeperBrowser.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::StandInReply;

// The two ids differ in their first digit alone, so a link for `otherGame` is well formed and
// names the wrong game.
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const std::string liveHost(ScorekeeperNavigation::liveHost);
const std::string signInHost(ScorekeeperNavigation::signInHost);
const std::string verifyPath = "/auth/v1/verify";
const std::string callbackPath = "/auth/callback";
const std::string callback = "https://" + liveHost + callbackPath;

// The hosted sign-in service's e-mail link with its query as `redirects` makes it.
std::string signInLink(const std::string& redirects) {
    // The query is joined as given, so `signInLink("next=1")` ends in `&type=magiclink&next=1` and
    // carries no redirect target.
    return "https://" + signInHost + verifyPath + "?token=pkce_81f0c2&type=magiclink&" + redirects;
}
std::string redirectTo(const std::string& target) {
    gchar* escaped = g_uri_escape_string(target.c_str(), nullptr, TRUE);
    const std::string item = std::string("redirect_to=") + escaped;
    g_free(escaped);
    return item;
}

// A page of the live site that reports where it was shown as `name`.
std::string reportingPage(const std::string& name) {
    // `name` goes unescaped into both the markup and a quoted script string, so it must hold no
    // quotes or tags. The page reports `location.href` because that includes the fragment, which a
    // browser does not send to the server.
    return "<!doctype html><html><body>" + name +
           "<script>fetch('/report', { method: 'POST', body: JSON.stringify({ name: '" + name +
           "', location: location.href }) });</script></body></html>";
}

// A browser in sign-in mode, as the operator uses it to sign a scorekeeper in on the live site:
// the live and sign-in hosts served on this host through a loopback proxy that tunnels to
// nothing else, the site's data kept only while the browser lives.
class ScorekeeperSignInTest : public ::testing::Test {
  protected:
    // GTK has to be running before the first fixture object exists, since `window` is built
    // together with the fixture.
    static void SetUpTestSuite() { view_test::startGtk(); }
    void SetUp() override {
        // The framed page is served from the live host itself, so here it shares the scoring
        // page's origin.
        view_test::serveScorekeeperSite(site, {game}, "https://" + liveHost);
        site.on("GET", "/share/scorekeeper/" + game.lowerText() + "/courtside",
                StandInReply{200, {}, reportingPage("shared"), "text/html"});
        // The sign-in service signs the link's holder in and sends it on to the redirect target.
        site.on("GET", verifyPath, StandInReply::redirect(303, callback + "#access_token=at1"));
        // The redirect's `#access_token=at1` stays in the browser, so the request arrives for the
        // bare callback path and matches this handler.
        site.on("GET", callbackPath,
                StandInReply{200, {}, reportingPage("signed-in"), "text/html"});
        // Proxy and certificate are set on the session before any test gives a link, because the
        // first load already needs both to reach the site. The selected game is the one that game
        // links are then judged against.
        WebKitNetworkSession* session = browser.networkSession();
        view_test::sendThroughProxy(session, proxy.url());
        view_test::trustCertificate(session, site.serverCertificatePath(), {liveHost, signInHost});
        browser.selectGame(game);
        window.set_default_size(900, 600);
    }

    void show() {
        // A failed assertion here returns from `show` alone; the calling test goes on.
        ASSERT_TRUE(browser.webView().get());
        window.set_child(*Glib::wrap(GTK_WIDGET(browser.webView().get())));
        window.present();
    }

    // The page's report named `name`; a failure saying where the view stands when none came.
    json report(const view_test::PageReports& reports, const std::string& name) {
        // Runs the main loop until the report arrives or the wait gives up. On failure the empty
        // object makes a caller's `["location"]` null, so its comparison fails instead of
        // throwing.
        const std::vector<json> found = reports.waitFor(name);
        if (found.empty()) {
            WebKitWebView* view = browser.webView().get();
            std::string asked;
            for (const std::string& target : proxy.asked()) asked += " " + target;
            std::string paths;
            for (const auto& request : site.requests()) paths += " " + request.path;
            ADD_FAILURE() << "no report " << name << "; message "
                          << browser.message().get().value_or("none") << ", view at "
                          << (view ? webkit_web_view_get_uri(view) : "none")
                          << ", the proxy asked for" << asked << ", the site for" << paths;
            return json::object();
        }
        // Reports are in order of arrival, so the newest one wins when a page has reported more
        // than once.
        return found.back();
    }

    // A missing view or address becomes an empty string, because a `std::string` must not be built
    // from a null pointer.
    std::string shownURL() {
        WebKitWebView* view = browser.webView().get();
        const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
        return uri ? uri : "";
    }

    // The order of these members matters. The proxy needs the site's port, and the browser is
    // built from the store, the executor and the folder. Destruction runs in reverse, so the
    // browser goes first, while those are still alive.
    peers::HttpsStandIn site{{liveHost, signInHost}};
    peers::ConnectTunnelProxy proxy{{{liveHost, site.port()}, {signInHost, site.port()}}};
    GLibMainExecutor main;
    InMemoryDefaultsStore preferences;
    peers::TemporaryFolder websiteData;
    Gtk::Window window;
    ScorekeeperBrowser browser{false, liveHost, preferences, main, websiteData.path().string()};
};

TEST_F(ScorekeeperSignInTest, AScoringLinkForTheGameOpensItsPage) {
    const std::string share =
        "https://" + liveHost + "/share/scorekeeper/" + game.lowerText() + "/courtside";
    // Created before the link is given, so the page's report counts as new however soon it comes.
    const view_test::PageReports reports(site);
    // The spaces and the line break imitate a careless paste; the location reported below has to
    // equal the bare link.
    EXPECT_TRUE(browser.useAccessLink("  " + share + "\n"));
    show();
    EXPECT_EQ(report(reports, "shared")["location"], share);
    // The page's script posts its report while the page may still be loading, so the end of
    // loading is waited for separately.
    EXPECT_TRUE(view_test::iterateUntil([&] { return !browser.loading().get(); }, 30));
    EXPECT_EQ(shownURL(), share);
    EXPECT_FALSE(browser.message().get());
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
}

TEST_F(ScorekeeperSignInTest, TheEmailSignInLinkSignsInOnTheLiveSite) {
    const std::string link = signInLink(redirectTo(callback));
    const view_test::PageReports reports(site);
    EXPECT_TRUE(browser.useAccessLink(link));
    show();
    // The view goes from the verify path through the 303 to the callback page. The token shows in
    // the reported location because the browser carries the redirect's fragment along.
    EXPECT_EQ(report(reports, "signed-in")["location"], callback + "#access_token=at1");
    EXPECT_FALSE(browser.message().get());

    // The sign-in service got the link exactly as pasted, on the sign-in host.
    const auto verified = site.requestsTo(verifyPath);
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].headers.find("Host"), signInHost);
    // The log keeps path and query apart, so the link is put together again here. Any change to
    // its percent escapes on the way would break the equality.
    EXPECT_EQ("https://" + signInHost + verifyPath + "?" + verified[0].query, link);
    const auto signedIn = site.requestsTo(callbackPath);
    ASSERT_EQ(signedIn.size(), 1u);
    EXPECT_EQ(signedIn[0].headers.find("Host"), liveHost);
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
    view_test::iterateUntil([&] { return !browser.loading().get(); }, 30);
    EXPECT_TRUE(view_test::saveWebViewSnapshot(browser.webView().get(), "scorekeeper-sign-in"));
}

// The verify path answers with a page instead of a redirect, so the view rests on the sign-in link
// when `reload` is called. The `connect` report then shows that the selected game's page was
// loaded, and the count of one shows that the link's token was not sent twice.
TEST_F(ScorekeeperSignInTest, ReloadOnTheSignInLinkShowsTheGameInsteadOfSendingItAgain) {
    // A sign-in service that asks its own question before it sends the holder on.
    site.on("GET", verifyPath, StandInReply{200, {}, reportingPage("sign-in"), "text/html"});
    const std::string link = signInLink(redirectTo(callback));
    const view_test::PageReports reports(site);
    ASSERT_TRUE(browser.useAccessLink(link));
    show();
    ASSERT_EQ(report(reports, "sign-in")["location"], link);
    ASSERT_TRUE(view_test::iterateUntil([&] { return !browser.loading().get(); }, 30));

    browser.reload();
    EXPECT_EQ(report(reports, "connect")["location"],
              ScorekeeperNavigation::gameURL(game, liveHost).text());
    EXPECT_EQ(site.requestsTo(verifyPath).size(), 1u);
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
}

TEST_F(ScorekeeperSignInTest, RefusedLinksKeepThePageWhereItWas) {
    const view_test::PageReports before(site);
    ASSERT_TRUE(browser.useAccessLink(ScorekeeperNavigation::gameURL(game, liveHost).text()));
    show();
    ASSERT_EQ(report(before, "connect")["location"],
              ScorekeeperNavigation::gameURL(game, liveHost).text());
    ASSERT_TRUE(view_test::iterateUntil([&] { return !browser.loading().get(); }, 30));
    // The page and its frame have asked all they ask before the count is taken.
    report(before, "command");
    report(before, "hostile");
    // `command` is the last of the scoring page's three reports and `hostile` the frame's single
    // one, so both scripts have finished asking by now.
    const std::string shown = shownURL();
    const std::size_t requests = site.requests().size();

    // Near misses of accepted links. The http and port 8443 entries keep the right host, game and
    // path, and the entry with two targets repeats one that is accepted when given once.
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"another game's page", ScorekeeperNavigation::gameURL(otherGame, liveHost).text()},
        {"the page over http", "http://" + liveHost + "/game/" + game.lowerText() + "/scorekeeper"},
        {"the page on another port",
         "https://" + liveHost + ":8443/game/" + game.lowerText() + "/scorekeeper"},
        {"two redirect targets", signInLink(redirectTo(callback) + "&" + redirectTo(callback))},
        {"no redirect target", signInLink("next=1")},
        {"a redirect to another host's callback",
         signInLink(redirectTo("https://" + signInHost + callbackPath))},
        {"a redirect over http", signInLink(redirectTo("http://" + liveHost + callbackPath))},
        {"a redirect to another live page",
         signInLink(redirectTo("https://" + liveHost + "/terms"))},
        {"another path of the sign-in host",
         "https://" + signInHost + "/auth/v1/authorize?" + redirectTo(callback)},
        {"not a link", "scorekeeper please"},
    };
    for (const auto& link : refused) {
        SCOPED_TRACE(link.name);
        EXPECT_FALSE(browser.useAccessLink(link.text));
        EXPECT_EQ(browser.message().get(), ScorekeeperBrowser::refusedLinkText);
        // Checked straight after the call, without running the main loop: a refusal leaves the
        // address alone and starts no load.
        EXPECT_EQ(shownURL(), shown);
        EXPECT_FALSE(browser.loading().get());
    }
    // Nothing was asked of any site for them.
    view_test::drainEvents();
    EXPECT_EQ(site.requests().size(), requests);
    // A request for a host the proxy does not tunnel to would not show in the site's log, so the
    // proxy's own list is checked too.
    EXPECT_EQ(proxy.refused(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelvo
