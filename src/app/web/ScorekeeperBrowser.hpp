#pragma once

#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/LinuxPlaces.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "model/Published.hpp"
#include "model/ScorekeeperBrowsing.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "scoring/QuelvoScorekeeperMessageBridge.hpp"
#include "scoring/QuelvoScoringBroker.hpp"
#include "scoring/ScorekeeperDocumentSeal.hpp"

namespace quelvo {

class ScorekeeperPageWebView;

// The embedded scorekeeper: one web view at a time showing the loaded game's scorekeeper page,
// the two values injected into every page it loads, the message bridge to the scoring broker,
// the page scale, and one operator message for every page failure. Device-only mode shows the
// game's page on the trusted host alone; sign-in mode shows what the navigation rules allow and
// the accepted sign-in link. Lives on the main executor (the GLib loop).
class ScorekeeperBrowser final : public ScorekeeperBrowsing {
  public:
    static constexpr double pageScales[] = {0.75, 0.85, 1.0};
    static constexpr double defaultPageScale = 0.85;
    static constexpr const char* pageScaleKey = "quelvo.scorekeeperPageScale";
    static constexpr const char* dataStoreIdentifier = "1554A84B-B724-47A0-BEA7-91F724408373";
    static constexpr std::size_t longestLogoLink = 2048;
    static constexpr Nanoseconds loadTimeout = std::chrono::seconds(30);

    static inline const std::string noBrokerText =
        "Approve " + linuxPlaces::thisComputer + " for scorekeeping before opening the game.";
    static constexpr const char* blockedDeviceText =
        "This page is outside the approved scorekeeper. Use Browser, or return to the loaded game.";
    static constexpr const char* blockedSignInText =
        "Use email sign-in here, then paste its link under Access. Google/Apple sign-in is "
        "available through Browser.";
    static constexpr const char* offPageDeviceText =
        "Stay with the loaded scorekeeper here. Use Browser for other pages.";
    static constexpr const char* offPageSignInText =
        "Stay with the loaded game here. Use Browser for other pages or Google/Apple sign-in.";
    static constexpr const char* cannotOpenText =
        "This page cannot open here. Use Browser or return to the game.";
    static constexpr const char* interruptedText =
        "Scorekeeper connection interrupted. Check your connection, then Reload. Confirm the last "
        "score before entering it again.";
    static constexpr const char* reloadNeededText =
        "Scorekeeper needs to reload. Confirm the last score before entering it again. Your "
        "broadcast is separate.";
    static inline const std::string pastedLinkInDeviceText =
        "Use " + linuxPlaces::thisComputer + "’s scorekeeping approval, not a pasted sign-in link.";
    static constexpr const char* refusedLinkText =
        "Use a Zorvanta scoring link for this game, or its Zorvanta email sign-in link.";

    // `preferences` and `main` outlive the browser. `websiteData` is where the device-only
    // mode keeps its pages' cookies and storage (a folder of that identifier under it).
    ScorekeeperBrowser(bool deviceOnly, std::string trustedHost, DefaultsStore& preferences,
                       Executor& main, const std::string& websiteData);
    ~ScorekeeperBrowser() override;
    ScorekeeperBrowser(const ScorekeeperBrowser&) = delete;
    ScorekeeperBrowser& operator=(const ScorekeeperBrowser&) = delete;

    const Published<WebKitWebView*>& webView() const { return webView_; }
    const Published<bool>& loading() const { return loading_; }
    const Published<std::optional<std::string>>& message() const { return message_; }
    const Published<std::optional<Uuid>>& gameID() const override { return gameID_; }
    const Published<double>& pageScale() const { return pageScale_; }
    const std::shared_ptr<ScoreQueueHealth>& queueHealth() const { return queueHealth_; }
    bool deviceOnly() const { return deviceOnly_; }
    const std::string& trustedHost() const { return trustedHost_; }
    // The browser's network session, made on first use: making it loads the web engine, which the
    // window's first frame does not wait for.
    WebKitNetworkSession* networkSession();

    const std::shared_ptr<QuelvoScoringBroker>& scoringBroker() const override {
        return scoringBroker_;
    }
    void setScoringBroker(std::shared_ptr<QuelvoScoringBroker> broker) override {
        scoringBroker_ = std::move(broker);
    }

    bool hasWebView() const override { return webView_.get() != nullptr; }
    void configurePresentation(const Uuid& gameID, const std::optional<std::string>& primary,
                               const std::optional<std::string>& logo) override;
    std::optional<std::string> presentationScript() const;
    void selectGame(std::optional<Uuid> gameID) override;
    void open() override;
    bool useAccessLink(const std::string& text);
    void returnToGame();
    void reload();
    void setPageScale(double scale);

  private:
    struct Signals;

    bool allowed(const std::string& uri) const;
    void load(const std::string& uri);
    void tearDownPage();
    void prepareNextDocument();
    void refuseNavigation();
    void guardURL();
    void pageFailed();
    void contentProcessEnded();
    void invalidateBroker();
    void armLoadTimer();
    void stopLoading();
    Url gamePage() const;

    // The web view's delegates.
    gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void loadChanged(WebKitLoadEvent event);
    void loadFailed(const GError* error);
    gboolean permissionRequested(WebKitPermissionRequest* request);
    gboolean scriptDialog(WebKitScriptDialog* dialog);
    void messageReceived(JSCValue* value, WebKitScriptMessageReply* reply);

    std::shared_ptr<ScoreQueueHealth> queueHealth_ = std::make_shared<ScoreQueueHealth>();
    bool deviceOnly_;
    std::string trustedHost_;
    Published<WebKitWebView*, ScorekeeperBrowser> webView_{nullptr};
    Published<bool, ScorekeeperBrowser> loading_{false};
    Published<std::optional<std::string>, ScorekeeperBrowser> message_;
    Published<std::optional<Uuid>, ScorekeeperBrowser> gameID_;
    Published<double, ScorekeeperBrowser> pageScale_{defaultPageScale};
    DefaultsStore* preferences_;
    Executor* main_;
    std::optional<Uuid> presentationGameID_;
    std::map<std::string, std::string> presentation_;
    std::optional<std::string> approvedEmailURL_;
    std::shared_ptr<QuelvoScoringBroker> scoringBroker_;
    std::shared_ptr<QuelvoScorekeeperMessageBridge> scoringBridge_;
    std::shared_ptr<ScorekeeperPageWebView> page_;
    ScorekeeperDocumentSeal seal_;
    std::string websiteData_;
    WebKitNetworkSession* session_ = nullptr;
    TimerHandle loadTimer_;
    // The current main-frame load was refused when it started or was redirected.
    bool navigationRefused_ = false;
    // The address of the last navigation WebKit asked about, for the load it starts.
    std::optional<std::string> requestedURL_;
    std::shared_ptr<ScorekeeperBrowser*> alive_;
};

}  // namespace quelvo
