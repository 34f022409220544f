#pragma once

#include <gtkmm.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvo::view_test {

// What tests need of a page in a real web view: scripts run in its top document, its texts,
// and a picture of it as the web process drew it.

// What an async script returned, or how it failed.
struct PageAnswer {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};
// Runs `body` as the body of an async function in the page and waits for its answer.
PageAnswer runInPage(WebKitWebView* view, const std::string& body);
// Waits until the page's first `selector` shows a text holding `text`; false (with a failure
// saying what it showed) when it never does.
bool pageShows(WebKitWebView* view, const std::string& selector, const std::string& text);
// Clicks the page's first `selector`; false when there is none or it is disabled.
bool clickInPage(WebKitWebView* view, const std::string& selector);

// The page, written to the build folder's screenshots/ as `name`.png; false when WebKit gave
// no picture.
bool saveWebViewSnapshot(WebKitWebView* view, const std::string& name);
// A screenshot of `root`, as view_test::screenshot writes it, with the page that lies inside
// it drawn in its place as the web process drew it; false when WebKit gave no picture.
bool saveScreenshotWithPage(Gtk::Widget& root, WebKitWebView* page, const std::string& name);

// Sends every page the session asks for through the HTTP proxy at `proxyURL`.
void sendThroughProxy(WebKitNetworkSession* session, const std::string& proxyURL);
// Sends every page the session asks for to a closed loopback port, so nothing leaves the host.
void keepOnLoopback(WebKitNetworkSession* session);
// Lets the session take the test server's certificate at `certificatePath` from `hosts`.
void trustCertificate(WebKitNetworkSession* session, const std::string& certificatePath,
                      const std::vector<std::string>& hosts);

}  // namespace quelvo::view_test
