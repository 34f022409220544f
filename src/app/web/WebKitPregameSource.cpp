/*
 * Loads a web page in a muted WebKit view, checks that its main frame stays on the origin it was
 * given, and captures snapshots of it as frames. Control runs from load() through the WebKit
 * signals to startCapture(), and the first frame then makes the source ready. Two timers bound the
 * wait, and a repeating script probe notices a page that has stopped answering. Failures go
 * through fail(), which tears everything down with stop() before reporting. stop() also replaces
 * generation_, and timers, posted work and probe replies compare their own copy with it so that
 * late ones do nothing.
 */
#include "web/WebKitPregameSource.hpp"

#include <exception>

#include "base/PregameURL.hpp"
#include "graphics/ProgramRenderer.hpp"
#include "model/ContinuousSleep.hpp"
#include "platform/Task.hpp"
#include "web/PageMutingScript.hpp"
#include "web/WebKitLibrary.hpp"

namespace quelvo {
namespace {

// The CSS viewport stays 960x540 on the 1280x720 capture.
constexpr double pageZoom = 1280.0 / 960.0;

// The partner kiosk page whose own controls the muting script hides.
std::string kioskHost() {
    const std::optional<Url> kiosk = Url::parse(PregameURL::formerKiosk);
    return kiosk && kiosk->host() ? *kiosk->host() : std::string();
}

// The caller owns the returned reference; createWebView() releases it once the view holds its own.
WebKitSettings* pageSettings() {
    WebKitSettings* settings = webkit().settings_new();
    webkit().settings_set_javascript_can_open_windows_automatically(settings, false);
    webkit().settings_set_media_playback_requires_user_gesture(settings, true);
    return settings;
}

// The script is injected at document start, before the page's own scripts run, and into subframes
// too, since embedded players can sit there. The content manager keeps its own reference to the
// script, so the local one is dropped.
WebKitUserContentManager* mutingContent() {
    WebKitUserContentManager* content = webkit().user_content_manager_new();
    const std::string source = pageMutingScript(kioskHost());
    WebKitUserScript* script =
        webkit().user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit().user_content_manager_add_script(content, script);
    webkit().user_script_unref(script);
    return content;
}

// GLib may report a failure without an error object or text, and a null message must not reach
// std::string.
std::string describe(const GError* error) {
    return error && error->message ? error->message : "Unknown error";
}

// Handed to a probe's reply, which may come after the source is gone or stopped.
struct ProbeTicket {
    // Weak, so that a probe still waiting for its reply does not keep the source alive.
    std::weak_ptr<WebKitPregameSource> source;
    Uuid generation;
};

}  // namespace

// The source must be owned by a shared_ptr, because timers and posted callbacks reach it through
// weak_from_this().
std::shared_ptr<WebKitPregameSource> WebKitPregameSource::create(Dependencies dependencies) {
    return std::shared_ptr<WebKitPregameSource>(new WebKitPregameSource(std::move(dependencies)));
}

WebKitPregameSource::WebKitPregameSource(Dependencies dependencies)
    : deps_(std::move(dependencies)), lastHeartbeat_(deps_.clock->now()) {}

// The signal handlers hold a raw pointer to this object, so stop() has to disconnect them before
// the memory goes. Weak pointers have already expired here, so pending timers and posts find
// nothing.
WebKitPregameSource::~WebKitPregameSource() {
    onIssue = nullptr;
    stop();
}

// Returns the source to idle and may be called when nothing is running. The new generation comes
// first, so a step that has already left its timer but not yet run is recognised as stale.
void WebKitPregameSource::stop() {
    generation_ = Uuid::random();
    for (std::optional<std::stop_source>* timer : {&timeout_, &request_}) {
        if (*timer) (*timer)->request_stop();
        timer->reset();
    }
    if (heartbeat_) heartbeat_->request_stop();
    heartbeat_.reset();
    if (sink_) sink_->deactivate();
    sink_.reset();
    frames_->publish(nullptr);
    // The stream was given the bare view pointer, so it is stopped before the view is released
    // below.
    if (stream_) stream_->stop();
    stream_.reset();
    if (webView_) {
        // Disconnecting comes before stop_loading, since cancelling a load makes WebKit emit
        // load-failed, which would re-enter fail() from here.
        g_signal_handlers_disconnect_by_data(webView_, this);
        webkit().web_view_stop_loading(webView_);
        g_object_unref(std::exchange(webView_, nullptr));
    }
    if (window_) window_->close();
    window_.reset();
    origin_.reset();
    if (ready_.get()) ready_.assign(false);
    if (loading_.get()) loading_.assign(false);
    if (!message_->empty()) message_.assign("");
}

// stop() clears the message, so the text is assigned after it. The callback comes last, so a
// handler that calls load() again does not have its new state overwritten.
void WebKitPregameSource::fail(const std::string& text) {
    stop();
    message_.assign(text);
    if (onIssue) onIssue(text);
}

// The old page is torn down even when the new address is refused. origin_ must be set before the
// view is created, because the navigation checks treat a missing origin as having left the site.
void WebKitPregameSource::load(const std::string& text) {
    stop();
    const std::optional<Url> url = PregameURL::validated(text);
    if (!url) return fail(invalidAddress);
    origin_ = url;
    loading_.assign(true);
    message_.assign(loadingText);
    createWebView(*url);
    // The readiness timer runs until the first frame is accepted, the request timer only until the
    // page's load is committed.
    timeout_ = after(deps_.timing.readiness, generation_, &WebKitPregameSource::readinessExpired);
    request_ = after(deps_.timing.request, generation_, &WebKitPregameSource::requestExpired);
}

// Each load gets a new ephemeral session, so cookies and storage do not carry over from one load
// to the next. If the certificate file cannot be read, the error is dropped and the load goes on
// with the ordinary certificate checks.
void WebKitPregameSource::createWebView(const Url& url) {
    WebKitNetworkSession* session = webkit().network_session_new_ephemeral();
    if (deps_.trusted) {
        GError* error = nullptr;
        if (GTlsCertificate* certificate =
                g_tls_certificate_new_from_file(deps_.trusted->path.c_str(), &error)) {
            for (const std::string& host : deps_.trusted->hosts) {
                webkit().network_session_allow_tls_certificate_for_host(session, certificate,
                                                                        host.c_str());
            }
            g_object_unref(certificate);
        }
        if (error) g_error_free(error);
    }
    WebKitSettings* settings = pageSettings();
    WebKitUserContentManager* content = mutingContent();
    // A new widget starts with a floating reference; sinking it gives webView_ one real reference,
    // which stop() releases. The view keeps its own references to the session, settings and
    // content manager, so the local ones are dropped right after.
    webView_ = webKitCast<WebKitWebView>(
        webkit().web_view_get_type,
        g_object_ref_sink(g_object_new(webkit().web_view_get_type(), "network-session", session,
                                       "settings", settings, "user-content-manager", content,
                                       nullptr)));
    g_object_unref(content);
    g_object_unref(settings);
    g_object_unref(session);
    webkit().web_view_set_is_muted(webView_, true);
    webkit().web_view_set_zoom_level(webView_, pageZoom);
    // Handlers are connected before the load begins so that its first events are not missed.
    g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(webView_, "notify::uri", G_CALLBACK(onAddressChanged), this);
    g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(webView_, "permission-request", G_CALLBACK(onPermissionRequest), this);
    g_signal_connect(webView_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    window_ = std::make_unique<PregameRenderWindow>(webView_);
    webkit().web_view_load_uri(webView_, url.text().c_str());
}

// Runs step on the main executor after the delay, unless the returned stop_source is used first.
// Cancelling can come too late if the sleep has already ended, so the generation is compared again
// before the step is called.
std::stop_source WebKitPregameSource::after(std::chrono::nanoseconds delay, Uuid generation,
                                            void (WebKitPregameSource::*step)(Uuid)) {
    std::stop_source stop;
    spawn(
        deps_.main, sleepContinuous(deps_.clock, delay),
        [weak = weak_from_this(), generation, step](Outcome<void> slept) {
            auto source = weak.lock();
            if (!slept.ok() || !source || source->generation_ != generation) return;
            ((*source).*step)(generation);
        },
        stop.get_token());
    return stop;
}

void WebKitPregameSource::readinessExpired(Uuid) {
    // The first frame may arrive just as this timer ends, too late for the cancel in
    // acceptFirstFrame() to take effect.
    if (!ready_.get()) fail(notReady);
}

void WebKitPregameSource::requestExpired(Uuid) {
    fail(std::string(couldNotLoad) + requestTimedOut);
}

// A missing address, or one that fails validation, counts as having left the origin.
bool WebKitPregameSource::mainFrameStaysHome(const char* address) const {
    if (!address || !origin_) return false;
    const std::optional<Url> url = PregameURL::validated(address);
    return url && PregameURL::sameOrigin(*url, *origin_);
}

void WebKitPregameSource::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitPregameSource*>(data);
    if (view != self->webView_) return;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
            // Only the main frame reports here; frames inside the page may go anywhere.
            if (!self->mainFrameStaysHome(webkit().web_view_get_uri(view))) self->fail(redirected);
            break;
        case WEBKIT_LOAD_FINISHED:
            if (!self->stream_) {
                // Posted so that capture starts outside WebKit's signal. A page that reloads
                // itself finishes again while its stream is running, and then keeps that stream.
                self->deps_.main.post([weak = self->weak_from_this(), g = self->generation_] {
                    if (auto source = weak.lock()) source->startCapture(g);
                });
            }
            break;
        case WEBKIT_LOAD_COMMITTED:
            // The server has answered by now, so only the readiness timer still limits the wait.
            if (self->request_) self->request_->request_stop();
            break;
    }
}

// Overlaps the check in onLoadChanged(); whichever sees the foreign address first fails the
// source, and stop() then disconnects the other.
void WebKitPregameSource::onAddressChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitPregameSource*>(data);
    if (view != self->webView_) return;
    // The main frame's address: a navigation of the page itself to another site.
    if (!self->mainFrameStaysHome(webkit().web_view_get_uri(view))) self->fail(redirected);
}

gboolean WebKitPregameSource::onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char*,
                                           GError* error, gpointer data) {
    auto* self = static_cast<WebKitPregameSource*>(data);
    if (view != self->webView_) return false;
    // The event tells how far the load had got: a failure before commit reads as a page that could
    // not load, a later one as a page that failed. Returning true keeps WebKit from showing its
    // own error page.
    const bool committed = event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED;
    self->fail((committed ? pageFailed : couldNotLoad) + describe(error));
    return true;
}

// Returning true means the decision was made here, while false leaves it to WebKit's default. A
// refused decision is ignored before fail() runs, so it is settled while the view is still in
// place.
gboolean WebKitPregameSource::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitPregameSource*>(data);
    if (view != self->webView_) return false;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit().policy_decision_ignore(decision);
        self->fail(redirected);
        return true;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
    auto* response = webKitCast<WebKitResponsePolicyDecision>(
        webkit().response_policy_decision_get_type, decision);
    // Subframes and other resources are left to the default, so a broken image or embedded frame
    // does not fail the source.
    if (!webkit().response_policy_decision_is_main_frame_main_resource(response)) return false;
    WebKitURIResponse* answer = webkit().response_policy_decision_get_response(response);
    if (!self->mainFrameStaysHome(webkit().uri_response_get_uri(answer))) {
        webkit().policy_decision_ignore(decision);
        self->fail(redirected);
        return true;
    }
    // Only a 2xx answer of a type WebKit can display is used. A 404 is refused even when it
    // carries a readable HTML page, since that error page would otherwise be captured.
    const guint status = webkit().uri_response_get_status_code(answer);
    if (webkit().response_policy_decision_is_mime_type_supported(response) && status >= 200 &&
        status <= 299) {
        webkit().policy_decision_use(decision);
        return true;
    }
    webkit().policy_decision_ignore(decision);
    self->fail(unusablePage);
    return true;
}

gboolean WebKitPregameSource::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                                  gpointer) {
    webkit().permission_request_deny(request);
    return true;
}

// Returning true suppresses WebKit's own dialog. Confirmations are answered no, while alerts and
// prompts end without input, so the page's script is not left waiting.
gboolean WebKitPregameSource::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    switch (webkit().script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit().script_dialog_confirm_set_confirmed(dialog, false);
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            break;
    }
    return true;
}

void WebKitPregameSource::onWebProcessTerminated(WebKitWebView* view,
                                                 WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<WebKitPregameSource*>(data);
    if (view == self->webView_) self->fail(closedUnexpectedly);
}

void WebKitPregameSource::startCapture(Uuid generation) {
    // Two finished loads can both post here before either runs; the second finds stream_ set and
    // returns.
    if (generation != generation_ || !webView_ || stream_) return;
    auto sink = std::make_shared<PregameCaptureSink>(
        frames_, [weak = weak_from_this(), &main = deps_.main, generation] {
            // The sink's callback touches nothing but the executor; the source is locked and its
            // state changed only once the posted step runs.
            main.post([weak, generation] {
                if (auto source = weak.lock()) source->acceptFirstFrame(generation);
            });
        });
    auto stream = std::make_unique<WebViewSnapshotStream>(
        deps_.main, webView_, deps_.pool, sink,
        [weak = weak_from_this(), &main = deps_.main, generation] {
            // Reported from a snapshot's reply, inside the view's own work: leave the view first.
            main.post([weak, generation] {
                auto source = weak.lock();
                if (source && source->generation_ == generation) source->fail(captureStopped);
            });
        });
    // The members are set only after start() succeeds, so after a throw stop() finds no stream and
    // the local objects clean up after themselves.
    try {
        stream->start();
    } catch (const std::exception& error) {
        return fail(captureUnavailable + std::string(error.what()));
    }
    sink_ = std::move(sink);
    stream_ = std::move(stream);
    // Silence is counted from here, so the time spent loading the page does not count against it.
    lastHeartbeat_ = deps_.clock->now();
    heartbeat_ = after(deps_.timing.probeInterval, generation, &WebKitPregameSource::probe);
}

void WebKitPregameSource::acceptFirstFrame(Uuid generation) {
    if (generation != generation_) return;
    ready_.assign(true);
    loading_.assign(false);
    message_.assign(readyText);
    if (timeout_) timeout_->request_stop();
}

// The age of the last answer is checked before the next probe is sent, so a hang is noticed at a
// probe and not exactly at the limit. With probes 5 s apart and a limit of 12 s, a page that never
// answers passes at 5 s and 10 s and fails at 15 s.
void WebKitPregameSource::probe(Uuid generation) {
    if (deps_.clock->now() - lastHeartbeat_ >= deps_.timing.unresponsive) {
        return fail(stoppedResponding);
    }
    if (webView_) {
        // The script's value does not matter, only that the page's process could run it. The
        // ticket belongs to probeAnswered() from here on.
        webkit().web_view_evaluate_javascript(webView_, "1", -1, nullptr, nullptr, nullptr,
                                              &WebKitPregameSource::probeAnswered,
                                              new ProbeTicket{weak_from_this(), generation});
    }
    heartbeat_ = after(deps_.timing.probeInterval, generation, &WebKitPregameSource::probe);
}

// Takes ownership of the ticket, so it is freed on each return path. A failed evaluation leaves
// the heartbeat as it was, and a reply from an earlier generation must not refresh the current
// page's.
void WebKitPregameSource::probeAnswered(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<ProbeTicket> ticket(static_cast<ProbeTicket*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit().web_view_evaluate_javascript_finish(
        webKitCast<WebKitWebView>(webkit().web_view_get_type, view), result, &error);
    if (value) g_object_unref(value);
    if (error) {
        g_error_free(error);
        return;
    }
    auto source = ticket->source.lock();
    if (source && source->generation_ == ticket->generation) {
        source->lastHeartbeat_ = source->deps_.clock->now();
    }
}

// Shows a rendered screen in place of a web page: one frame is published and the source is ready
// at once, with no view, timers or probes. A rendering error goes through fail(), like a page
// failure.
void WebKitPregameSource::previewDefault(BreakMessage message, BreakScreenDetails details) {
    stop();
    try {
        ProgramRenderer renderer(deps_.pool);
        renderer.setBreakMessage(message);
        renderer.setBreakDetails(details);
        frames_->publish(renderer.renderPregame(nullptr));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    ready_.assign(true);
    message_.assign(defaultText);
}

}  // namespace quelvo
