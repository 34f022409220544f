#pragma once

#include <webkit/webkit.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "media/FramePool.hpp"
#include "model/WebPregameSource.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "web/PregameCaptureSink.hpp"
#include "web/PregameRenderWindow.hpp"
#include "web/WebViewSnapshotStream.hpp"

namespace quelvo {

// The waiting page loaded in a web view of its own, off screen, with nothing kept on disk, no
// sound, no pop-up windows and no camera or microphone, captured into `frames()` once it has
// painted. A page that leaves its site, answers badly, never paints, stops answering or
// crashes stops the source with the operator's text in `message()` and `onIssue`. Every later
// step of a load carries the generation it started in, so `stop()` disarms them all. Lives on
// the main thread.
class WebKitPregameSource final : public WebPregameSource,
                                  public std::enable_shared_from_this<WebKitPregameSource> {
  public:
    struct Timing {
        // How long the page's address may take to start answering.
        std::chrono::nanoseconds request = std::chrono::seconds(25);
        std::chrono::nanoseconds readiness = std::chrono::seconds(30);
        std::chrono::nanoseconds probeInterval = std::chrono::seconds(2);
        std::chrono::nanoseconds unresponsive = std::chrono::seconds(10);
    };
    // A server certificate (PEM file) to accept for `hosts` besides what the system trusts.
    struct TrustedCertificate {
        std::string path;
        std::vector<std::string> hosts;
    };
    struct Dependencies {
        Executor& main;
        std::shared_ptr<const ContinuousClock> clock;
        std::shared_ptr<FramePool> pool = std::make_shared<FramePool>();
        Timing timing{};
        std::optional<TrustedCertificate> trusted{};
    };

    static constexpr const char* loadingText = "Loading break screen\u2026";
    static constexpr const char* readyText = "Ready \u00b7 page audio off";
    static constexpr const char* defaultText = "Default break screen";
    static constexpr const char* invalidAddress =
        "Enter a secure https:// webpage address without a username or password.";
    static constexpr const char* redirected =
        "Break screen redirected to another site. Use a public page that does not require "
        "sign-in.";
    static constexpr const char* unusablePage =
        "Break screen URL did not return a usable page. Check the address and preview again.";
    static constexpr const char* couldNotLoad = "Could not load break screen: ";
    static constexpr const char* requestTimedOut = "The request timed out.";
    static constexpr const char* pageFailed = "Break screen page failed: ";
    static constexpr const char* closedUnexpectedly =
        "Break screen closed unexpectedly. Default screen is showing; preview again to retry.";
    static constexpr const char* notReady =
        "Break screen did not become ready. Check the URL and connection, then preview again.";
    static constexpr const char* stoppedResponding =
        "Break screen stopped responding. Default screen is showing; return to camera or "
        "preview again.";
    static constexpr const char* captureUnavailable = "Break screen capture unavailable: ";
    static constexpr const char* captureStopped =
        "Break screen capture stopped. Default screen is showing; preview again to retry.";

    static std::shared_ptr<WebKitPregameSource> create(Dependencies dependencies);
    ~WebKitPregameSource() override;

    void load(const std::string& text) override;
    void stop() override;
    void previewDefault(BreakMessage message, BreakScreenDetails details) override;
    const Published<bool>& ready() const override { return ready_; }
    const Published<bool>& loading() const override { return loading_; }
    std::shared_ptr<ProgramFrameStore> frames() override { return frames_; }
    const Published<std::string>& message() const { return message_; }

    // The web view of the current load, for a look at it; null when none is loaded.
    WebKitWebView* webView() const { return webView_; }
    // Snapshots handed to the frame store's sink so far in the current load.
    std::size_t snapshotsDelivered() const { return stream_ ? stream_->delivered() : 0; }

  private:
    explicit WebKitPregameSource(Dependencies dependencies);

    void fail(const std::string& text);
    void createWebView(const Url& url);
    void startCapture(Uuid generation);
    void acceptFirstFrame(Uuid generation);
    void probe(Uuid generation);
    // Runs `step` after `delay` of suspend-counting time unless the generation changed.
    std::stop_source after(std::chrono::nanoseconds delay, Uuid generation,
                           void (WebKitPregameSource::*step)(Uuid));
    void readinessExpired(Uuid generation);
    void requestExpired(Uuid generation);
    bool mainFrameStaysHome(const char* address) const;

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void onAddressChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri,
                                 GError* error, gpointer self);
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self);
    static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                       gpointer self);
    static void probeAnswered(GObject* view, GAsyncResult* result, gpointer data);

    Dependencies deps_;
    const std::shared_ptr<ProgramFrameStore> frames_ = std::make_shared<ProgramFrameStore>();
    Published<bool, WebKitPregameSource> ready_{false};
    Published<bool, WebKitPregameSource> loading_{false};
    Published<std::string, WebKitPregameSource> message_;
    std::unique_ptr<PregameRenderWindow> window_;
    WebKitWebView* webView_ = nullptr;
    std::optional<Url> origin_;
    std::unique_ptr<WebViewSnapshotStream> stream_;
    std::shared_ptr<PregameCaptureSink> sink_;
    Uuid generation_ = Uuid::random();
    std::optional<std::stop_source> timeout_;
    std::optional<std::stop_source> request_;
    std::optional<std::stop_source> heartbeat_;
    std::chrono::nanoseconds lastHeartbeat_;
};

}  // namespace quelvo
