/*
 * Shows the scorekeeper page of the selected game in a WebKit view and keeps that view on the
 * addresses the game permits. `selectGame` drops the old page, `open` builds a view with its
 * scripts and signals, and `load` starts a navigation under a timer; the signal handlers then
 * settle the result into `loading_` and `message_`. Device-only mode needs a scoring broker and
 * accepts two exact addresses, while the other mode follows `ScorekeeperNavigation` plus one
 * approved sign-in link. Messages from the page pass through the document seal to the scoring
 * bridge. Work that is put off holds weak pointers, so it does nothing once the browser or its
 * page is gone.
 */
#include "web/ScorekeeperBrowser.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "base/Text.hpp"
#include "scoring/JavaScriptCoreLibrary.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "web/WebKitLibrary.hpp"
#include "web/WebPageGlue.hpp"

namespace quelvo {

// The web view as the bridge sees it: who sent a message, and the page it shows now.
class ScorekeeperPageWebView final : public ScorekeeperPageView {
  public:
    // Takes a reference of its own, so `view()` stays usable for whoever holds this object, even
    // after the browser has dropped the view.
    explicit ScorekeeperPageWebView(WebKitWebView* view)
        : view_(webKitCast<WebKitWebView>(webkit().web_view_get_type, g_object_ref(view))) {}
    ~ScorekeeperPageWebView() override { g_object_unref(view_); }
    ScorekeeperPageWebView(const ScorekeeperPageWebView&) = delete;
    ScorekeeperPageWebView& operator=(const ScorekeeperPageWebView&) = delete;

    WebKitWebView* view() const { return view_; }
    // Read from the view at each call, so the answer follows the page's navigations; none before
    // the view has an address.
    std::optional<Url> currentURL() const override {
        const char* uri = webkit().web_view_get_uri(view_);
        if (!uri) return std::nullopt;
        return Url::parse(uri);
    }

  private:
    WebKitWebView* view_;
};

namespace {

// Compares doubles exactly: a scale must be one of the listed values, not merely close to one.
bool isPageScale(double scale) {
    return std::find(std::begin(ScorekeeperBrowser::pageScales),
                     std::end(ScorekeeperBrowser::pageScales),
                     scale) != std::end(ScorekeeperBrowser::pageScales);
}

}  // namespace

// The GLib signal handlers, each forwarding to the browser that connected it.
struct ScorekeeperBrowser::Signals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer browser) {
        return static_cast<ScorekeeperBrowser*>(browser)->decidePolicy(decision, type);
    }
    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer browser) {
        static_cast<ScorekeeperBrowser*>(browser)->loadChanged(event);
    }
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                               gpointer browser) {
        static_cast<ScorekeeperBrowser*>(browser)->loadFailed(error);
        // TRUE marks the failure as handled, which keeps WebKit from showing its own error page
        // over the browser's message.
        return TRUE;
    }
    static void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer browser) {
        static_cast<ScorekeeperBrowser*>(browser)->contentProcessEnded();
    }
    static gboolean permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer browser) {
        return static_cast<ScorekeeperBrowser*>(browser)->permissionRequested(request);
    }
    static gboolean dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer browser) {
        return static_cast<ScorekeeperBrowser*>(browser)->scriptDialog(dialog);
    }
    static void uriChanged(WebKitWebView*, GParamSpec*, gpointer browser) {
        static_cast<ScorekeeperBrowser*>(browser)->guardURL();
    }
    static gboolean message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer browser) {
        static_cast<ScorekeeperBrowser*>(browser)->messageReceived(value, reply);
        // TRUE tells WebKit that the message is taken; the answer goes through `reply`, which may
        // happen after this returns.
        return TRUE;
    }
};

// `alive_` holds the browser's own address; posted tasks keep weak copies of it and so notice when
// the browser is destroyed. A stored scale that is no longer in the list is passed over, and the
// default stays.
ScorekeeperBrowser::ScorekeeperBrowser(bool deviceOnly, std::string trustedHost,
                                       DefaultsStore& preferences, Executor& main,
                                       const std::string& websiteData)
    : deviceOnly_(deviceOnly),
      trustedHost_(std::move(trustedHost)),
      preferences_(&preferences),
      main_(&main),
      websiteData_(websiteData),
      alive_(std::make_shared<ScorekeeperBrowser*>(this)) {
    const std::optional<double> stored = preferences.doubleValue(pageScaleKey);
    if (stored && isPageScale(*stored)) pageScale_.assign(*stored);
}

// `alive_` goes first, so tasks still queued find no browser. The session goes last, after the
// page that uses it.
ScorekeeperBrowser::~ScorekeeperBrowser() {
    alive_.reset();
    loadTimer_.cancel();
    tearDownPage();
    if (session_) g_object_unref(session_);
}

// Made at the first need and then kept until the destructor, so each view this browser opens
// shares the same cookies and storage, even after a change of game. Device-only mode keeps them on
// disk under `websiteData_`; the other mode keeps them in memory, and they end with the session.
WebKitNetworkSession* ScorekeeperBrowser::networkSession() {
    if (session_) return session_;
    if (deviceOnly_) {
        const std::string data = websiteData_ + "/data/" + dataStoreIdentifier;
        const std::string cache = websiteData_ + "/cache/" + dataStoreIdentifier;
        session_ = webkit().network_session_new(data.c_str(), cache.c_str());
    } else {
        session_ = webkit().network_session_new_ephemeral();
    }
    return session_;
}

// Needs a selected game, since it dereferences `gameID_` unchecked; its callers test for one
// first.
Url ScorekeeperBrowser::gamePage() const {
    return ScorekeeperNavigation::gameURL(*gameID_.get(), trustedHost_);
}

void ScorekeeperBrowser::setPageScale(double scale) {
    if (!isPageScale(scale)) return;
    pageScale_.assign(scale);
    preferences_->setDouble(pageScaleKey, scale);
    // A view that is open changes at once; a later one takes the scale in `open`.
    if (webView_.get()) webkit().web_view_set_zoom_level(webView_.get(), scale);
}

// Keeps the look of one game for `presentationScript`, replacing the earlier one entirely. A
// document that is already loaded does not change: the values reach a page as a script when its
// view is made or its next document starts.
void ScorekeeperBrowser::configurePresentation(const Uuid& gameID,
                                               const std::optional<std::string>& primary,
                                               const std::optional<std::string>& logo) {
    presentationGameID_ = gameID;
    presentation_.clear();
    if (auto colour = text::colorHex(primary)) presentation_["primary"] = *colour;
    // The game and the colour are already stored here, so a refused logo leaves out its own key
    // and nothing else. A logo link must be https, name a host, carry no user or password and be
    // no longer than the limit.
    if (!logo || logo->size() > longestLogoLink) return;
    const std::optional<Url> url = Url::parse(*logo);
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty() || url->user() ||
        url->password()) {
        return;
    }
    presentation_["logo"] = *logo;
}

// Gives none when the presentation was set for another game, so one game's colour and logo never
// show on another's page. The JSON text serves directly as a JavaScript literal; with no colour
// and no logo it is `{}`, and the page still finds a frozen, empty object.
std::optional<std::string> ScorekeeperBrowser::presentationScript() const {
    if (presentationGameID_ != gameID_.get()) return std::nullopt;
    // A sorted map writes its keys in order.
    const std::string json = nlohmann::json(presentation_).dump();
    return "Object.defineProperty(window, 'zorvantaQuelvoPresentation', { value: "
           "Object.freeze(" +
           json + "), writable: false, configurable: false });";
}

void ScorekeeperBrowser::invalidateBroker() {
    if (scoringBroker_) scoringBroker_->invalidate();
}

// Works with or without a page, so `selectGame` and the destructor call it unconditionally. The
// message handler and the manager's signals go before the bridge, so no message can arrive for a
// bridge that is being taken apart.
void ScorekeeperBrowser::tearDownPage() {
    WebKitWebView* view = webView_.get();
    if (view) {
        WebKitUserContentManager* manager = webkit().web_view_get_user_content_manager(view);
        webkit().user_content_manager_unregister_script_message_handler(
            manager, ScorekeeperDocumentSeal::handlerName, nullptr);
        g_signal_handlers_disconnect_by_data(manager, this);
    }
    // Detached before the reset, because the bridge is shared and may outlive this pointer.
    if (scoringBridge_) scoringBridge_->setWebView({});
    scoringBridge_.reset();
    if (view) {
        webkit().web_view_stop_loading(view);
        g_signal_handlers_disconnect_by_data(view, this);
    }
    loadTimer_.cancel();
    // Weak copies held by `guardURL` tasks can expire from here on.
    page_.reset();
    if (view) {
        // Published as null before the reference is dropped, so those who watch `webView_` let go
        // of the view while it still exists.
        webView_.assign(nullptr);
        g_object_unref(view);
    }
}

// Selecting the same game again keeps the page and its state. For a new one, the old page is gone
// before `gameID_` changes, and the broker learns the game last. No page is loaded here; that
// takes a call to `open`.
void ScorekeeperBrowser::selectGame(std::optional<Uuid> gameID) {
    if (gameID == gameID_.get()) return;
    queueHealth_->reset(gameID);
    invalidateBroker();
    tearDownPage();
    approvedEmailURL_.reset();
    loading_.assign(false);
    message_.assign(std::nullopt);
    gameID_.assign(gameID);
    if (scoringBroker_) scoringBroker_->selectGame(gameID);
}

void ScorekeeperBrowser::open() {
    // An existing view is left as it is, so `useAccessLink` and `returnToGame` can call `open`
    // without checking first.
    if (!gameID_.get() || webView_.get()) return;
    if (deviceOnly_ && !scoringBroker_) {
        message_.assign(std::string(noBrokerText));
        return;
    }
    WebKitSettings* settings = webkit().settings_new();
    webkit().settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit().settings_set_media_playback_requires_user_gesture(settings, TRUE);
    webkit().settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    WebKitUserContentManager* manager = webkit().user_content_manager_new();
    if (deviceOnly_) {
        if (auto script = presentationScript()) WebPageGlue::addTopFrameScript(manager, *script);
    }
    // The session and the content manager can be given to a web view only at its construction, so
    // both must exist by now.
    WebKitWebView* view = webKitCast<WebKitWebView>(
        webkit().web_view_get_type,
        g_object_new(webkit().web_view_get_type(), "network-session", networkSession(), "settings",
                     settings, "user-content-manager", manager, nullptr));
    // A new widget starts with a floating reference; sinking it makes this the browser's own,
    // which `tearDownPage` gives back. The view holds its own references to the settings and the
    // manager, so the local ones can go.
    g_object_ref_sink(view);
    g_object_unref(settings);
    g_object_unref(manager);
    webkit().web_view_set_zoom_level(view, pageScale_.get());
    page_ = std::make_shared<ScorekeeperPageWebView>(view);

    // The seal's script is added before the first load, so it is already there when the first
    // document starts.
    if (scoringBroker_) {
        seal_.renew();
        WebPageGlue::addTopFrameScript(manager, seal_.script());
        scoringBridge_ = QuelvoScorekeeperMessageBridge::make(scoringBroker_, *gameID_.get(),
                                                              trustedHost_, *main_);
        scoringBridge_->setWebView(page_);
        scoringBridge_->setQueueHealth(queueHealth_);
        // Connected before the handler is registered, so no message can arrive while nobody
        // listens.
        g_signal_connect(manager,
                         (std::string("script-message-with-reply-received::") +
                          ScorekeeperDocumentSeal::handlerName)
                             .c_str(),
                         G_CALLBACK(Signals::message), this);
        webkit().user_content_manager_register_script_message_handler_with_reply(
            manager, ScorekeeperDocumentSeal::handlerName, nullptr);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(Signals::processTerminated), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(Signals::permission), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(Signals::dialog), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(Signals::uriChanged), this);
    // Must come before `load`, which reads `webView_` and returns early without one.
    webView_.assign(view);
    load(gamePage().text());
}

// Judges an address against the selected game; with no game, nothing is allowed. Navigation
// starts, redirects, main responses, new-window requests and address changes are all tested here,
// so a change to this rule reaches all of them.
bool ScorekeeperBrowser::allowed(const std::string& uri) const {
    const std::optional<Uuid>& game = gameID_.get();
    if (!game) return false;
    if (deviceOnly_) {
        // Whole texts are compared, so an accepted address with a query or fragment added to it is
        // refused. The second form covers the game's id written in lower case.
        return uri == gamePage().text() ||
               uri == "https://" + trustedHost_ + "/game/" + game->lowerText();
    }
    const std::optional<Url> url = Url::parse(uri);
    // The approved link must match exactly, and while none is set this comparison is false.
    return (url && ScorekeeperNavigation::allows(*url, *game)) || uri == approvedEmailURL_;
}

// Keeps one timer at a time: arming it again restarts the full wait. The task holds `alive`
// instead of `this`, because the browser may be destroyed while the timer runs.
void ScorekeeperBrowser::armLoadTimer() {
    loadTimer_.cancel();
    std::weak_ptr<ScorekeeperBrowser*> alive = alive_;
    loadTimer_ = main_->postAfter(loadTimeout, [alive] {
        if (auto browser = alive.lock()) {
            (*browser)->stopLoading();
            (*browser)->pageFailed();
        }
    });
}

// Leaves `loading_` and `message_` alone; each caller sets them afterwards to say why the load
// ended.
void ScorekeeperBrowser::stopLoading() {
    loadTimer_.cancel();
    if (webView_.get()) webkit().web_view_stop_loading(webView_.get());
}

void ScorekeeperBrowser::load(const std::string& uri) {
    message_.assign(std::nullopt);
    loading_.assign(true);
    WebKitWebView* view = webView_.get();
    if (!view) return;
    // `guardURL` hides a view that strayed; a new load brings it back.
    gtk_widget_set_visible(GTK_WIDGET(view), TRUE);
    armLoadTimer();
    webkit().web_view_load_uri(view, uri.c_str());
}

// The flag lets a response refused later in the same navigation keep this more exact text instead
// of `cannotOpenText`.
void ScorekeeperBrowser::refuseNavigation() {
    navigationRefused_ = true;
    message_.assign(std::string(deviceOnly_ ? blockedDeviceText : blockedSignInText));
    loading_.assign(false);
}

// Prepares the scripts for a document whose start has just been allowed. User scripts stay with
// the manager across navigations, so the old ones are removed first; otherwise each navigation
// would add another copy, with earlier seals among them. Needs a view, which `loadChanged` has
// checked.
void ScorekeeperBrowser::prepareNextDocument() {
    if (!deviceOnly_) return;
    queueHealth_->reset(gameID_.get());
    WebKitUserContentManager* manager = webkit().web_view_get_user_content_manager(webView_.get());
    webkit().user_content_manager_remove_all_scripts(manager);
    if (auto script = presentationScript()) WebPageGlue::addTopFrameScript(manager, *script);
    WebPageGlue::addTopFrameScript(manager, queueHealth_->documentScript());
    if (scoringBridge_) {
        seal_.renew();
        WebPageGlue::addTopFrameScript(manager, seal_.script());
    }
}

// Answers WebKit for responses, new windows and navigations. Each path either uses or ignores the
// decision and returns TRUE, so WebKit's default handling never applies.
gboolean ScorekeeperBrowser::decidePolicy(WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = webKitCast<WebKitResponsePolicyDecision>(
            webkit().response_policy_decision_get_type, decision);
        // Content of sub-frames and page resources passes untested; the address and type rules
        // concern the main document alone.
        if (!webkit().response_policy_decision_is_main_frame_main_resource(response)) {
            webkit().policy_decision_use(decision);
            return TRUE;
        }
        const char* uri =
            webkit().uri_response_get_uri(webkit().response_policy_decision_get_response(response));
        // An allowed address is not enough: a type that WebKit cannot display, such as an archive,
        // would otherwise become a download.
        if (webkit().response_policy_decision_is_mime_type_supported(response) && uri &&
            allowed(uri)) {
            webkit().policy_decision_use(decision);
            return TRUE;
        }
        webkit().policy_decision_ignore(decision);
        // Without this the timer could fire later and replace the message with the one for an
        // interrupted load.
        loadTimer_.cancel();
        loading_.assign(false);
        // A navigation already refused when it started keeps its own text.
        if (!navigationRefused_) message_.assign(std::string(cannotOpenText));
        return TRUE;
    }
    WebKitNavigationAction* action = webkit().navigation_policy_decision_get_navigation_action(
        webKitCast<WebKitNavigationPolicyDecision>(webkit().navigation_policy_decision_get_type,
                                                   decision));
    const char* uri = webkit().uri_request_get_uri(webkit().navigation_action_get_request(action));
    if (!uri) {
        webkit().policy_decision_ignore(decision);
        return TRUE;
    }
    // No second window is ever made: an allowed address loads in this same view, any other is
    // refused with a message.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit().policy_decision_ignore(decision);
        if (allowed(uri)) {
            load(uri);
        } else {
            refuseNavigation();
        }
        return TRUE;
    }
    // WebKitGTK does not say which frame a navigation targets: sub-frames load without test,
    // and a main-frame navigation is judged when it starts (`loadChanged`) and by its response.
    requestedURL_ = uri;
    webkit().policy_decision_use(decision);
    return TRUE;
}

// Follows a main-frame load from start to finish and applies the address rule at its start and at
// each redirect. For example, when the page follows a link to another site, `decidePolicy` notes
// that address, the start is judged by it, and the load is stopped with the blocked text.
void ScorekeeperBrowser::loadChanged(WebKitLoadEvent event) {
    WebKitWebView* view = webView_.get();
    if (!view) return;
    // A page's own navigation starts before the view shows its address: judge the address
    // that the last navigation asked for.
    const char* shown = webkit().web_view_get_uri(view);
    std::optional<std::string> uri = shown ? std::optional<std::string>(shown) : std::nullopt;
    if (event == WEBKIT_LOAD_STARTED && requestedURL_) uri = requestedURL_;
    // Dropped at every event, so an address noted for one navigation is not used to judge a later
    // one.
    requestedURL_.reset();
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // Each start clears the earlier refusal and invalidates the broker before the address
            // is judged, so this happens for a refused navigation as well.
            navigationRefused_ = false;
            invalidateBroker();
            [[fallthrough]];
        case WEBKIT_LOAD_REDIRECTED:
            if (!uri || !allowed(*uri)) {
                stopLoading();
                refuseNavigation();
                return;
            }
            // Done at the start alone: a redirect continues the same load, whose scripts are
            // already in place.
            if (event == WEBKIT_LOAD_STARTED) prepareNextDocument();
            loading_.assign(true);
            return;
        // A committed document may still be loading, so `loading_` and the timer wait for the
        // finish.
        case WEBKIT_LOAD_COMMITTED:
            return;
        case WEBKIT_LOAD_FINISHED:
            loadTimer_.cancel();
            loading_.assign(false);
            return;
    }
}

// Leaves the timer to its callers: the timer's own task stops the load first, and `loadFailed`
// cancels it.
void ScorekeeperBrowser::pageFailed() {
    queueHealth_->clearObservation();
    loading_.assign(false);
    message_.assign(std::string(interruptedText));
}

void ScorekeeperBrowser::loadFailed(const GError* error) {
    // Stopping a load, or starting another over it, also ends as a failure. Treating that as a
    // real one would replace the text just set by `refuseNavigation` with the interrupted one.
    if (WebPageGlue::isCancellation(error)) return;
    loadTimer_.cancel();
    pageFailed();
}

// The view and its address stay, so `reload` can start the page again in the same view.
void ScorekeeperBrowser::contentProcessEnded() {
    loadTimer_.cancel();
    queueHealth_->reset(std::nullopt);
    invalidateBroker();
    loading_.assign(false);
    message_.assign(std::string(reloadNeededText));
}

// Catches address changes that come without a load, as when a page's script calls
// `history.pushState`; neither `decidePolicy` nor `loadChanged` sees those. The check is posted,
// so it runs outside the view's own signal and judges the address shown by then.
void ScorekeeperBrowser::guardURL() {
    std::weak_ptr<ScorekeeperBrowser*> alive = alive_;
    std::weak_ptr<ScorekeeperPageWebView> page = page_;
    main_->post([alive, page] {
        auto browser = alive.lock();
        auto view = page.lock();
        // A page replaced since the signal is skipped; the locked `page` keeps its view alive
        // while the two are compared.
        if (!browser || !view || (*browser)->webView_.get() != view->view()) return;
        // A view that has not taken its first address yet shows none (an empty one).
        const char* uri = webkit().web_view_get_uri(view->view());
        if (!uri || !*uri || (*browser)->allowed(uri)) return;
        ScorekeeperBrowser& self = **browser;
        self.queueHealth_->reset(std::nullopt);
        self.invalidateBroker();
        // The strayed page is hidden, not unloaded; `reload` takes a hidden view as the sign to go
        // back to the game page.
        gtk_widget_set_visible(GTK_WIDGET(view->view()), FALSE);
        self.stopLoading();
        self.message_.assign(std::string(self.deviceOnly_ ? offPageDeviceText : offPageSignInText));
        self.loading_.assign(false);
    });
}

namespace {

// The Cancel button answers 1, and closing the sheet in another way gives a negative response, so
// Confirm alone counts as yes.
constexpr int confirmResponse = 2;

// Ends the page's dialog with the operator's answer once the sheet closes.
void dialogAnswered(GtkDialog* sheet, int response, gpointer data) {
    // The answer must be set before the dialog is closed, because closing lets the page's script
    // run on with it. The release matches the reference taken in `scriptDialog`.
    auto* dialog = static_cast<WebKitScriptDialog*>(data);
    if (webkit().script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit().script_dialog_confirm_set_confirmed(dialog, response == confirmResponse);
    }
    webkit().script_dialog_close(dialog);
    webkit().script_dialog_unref(dialog);
    gtk_window_destroy(GTK_WINDOW(sheet));
}

}  // namespace

gboolean ScorekeeperBrowser::scriptDialog(WebKitScriptDialog* dialog) {
    const WebKitScriptDialogType type = webkit().script_dialog_get_dialog_type(dialog);
    // Other kinds, such as a prompt, go back to WebKit's default handling.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    GtkRoot* root = webView_.get() ? gtk_widget_get_root(GTK_WIDGET(webView_.get())) : nullptr;
    // With no window to attach a sheet to, a confirm is answered with no. No reference is taken
    // here, so WebKit closes the dialog when the signal ends and the script does not hang.
    if (!root || !GTK_IS_WINDOW(root)) {
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
            webkit().script_dialog_confirm_set_confirmed(dialog, FALSE);
        }
        return TRUE;
    }
    GtkWidget* sheet = gtk_message_dialog_new(GTK_WINDOW(root), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                              GTK_BUTTONS_NONE, "Zorvanta Live");
    // The "%s" keeps a percent sign in the page's text from being read as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(sheet), "%s",
                                             webkit().script_dialog_get_message(dialog));
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        gtk_dialog_add_button(GTK_DIALOG(sheet), "Cancel", 1);
        gtk_dialog_add_button(GTK_DIALOG(sheet), "Confirm", confirmResponse);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(sheet), "OK", 1);
    }
    // Holding a reference keeps the dialog open after this handler returns; the page's script
    // waits until `dialogAnswered` closes it.
    webkit().script_dialog_ref(dialog);
    g_signal_connect(sheet, "response", G_CALLBACK(dialogAnswered), dialog);
    gtk_window_present(GTK_WINDOW(sheet));
    return TRUE;
}

// Refuses camera and microphone requests without asking the operator; other kinds are left to
// WebKit's default for each.
gboolean ScorekeeperBrowser::permissionRequested(WebKitPermissionRequest* request) {
    if (!G_TYPE_CHECK_INSTANCE_TYPE(request, webkit().user_media_permission_request_get_type()))
        return FALSE;
    webkit().permission_request_deny(request);
    return TRUE;
}

// Hands a page's message to the bridge, together with the page that sent it and whether its seal
// held. The seal's result is not judged here but passed on. With no bridge or page, the script
// gets the refusal at once, so its promise does not stay pending.
void ScorekeeperBrowser::messageReceived(JSCValue* value, WebKitScriptMessageReply* reply) {
    ScorekeeperReply answer = WebPageGlue::replyThrough(reply, jsc().value_get_context(value));
    if (!scoringBridge_ || !page_) {
        answer({std::nullopt, std::string(QuelvoScorekeeperMessageBridge::refusedText)});
        return;
    }
    ScorekeeperDocumentSeal::Opened opened = seal_.open(WebPageGlue::jsonOf(value));
    scoringBridge_->receive({page_.get(), opened.sealed, std::move(opened.body)},
                            std::move(answer));
}

// Returns false, with the reason in `message_`, when the text is no usable link for the selected
// game, and true once its load has been requested; the page itself may still fail later.
bool ScorekeeperBrowser::useAccessLink(const std::string& text) {
    if (deviceOnly_) {
        message_.assign(std::string(pastedLinkInDeviceText));
        return false;
    }
    const std::optional<Uuid>& game = gameID_.get();
    const std::optional<Url> url =
        game ? ScorekeeperNavigation::accessURL(text, *game) : std::nullopt;
    if (!url) {
        message_.assign(std::string(refusedLinkText));
        return false;
    }
    // A new view starts on the game page here; the load below takes its place, and the cancelled
    // first load is ignored by `loadFailed`.
    open();
    approvedEmailURL_.reset();
    if (ScorekeeperNavigation::secure(*url, ScorekeeperNavigation::signInHost)) {
        // Set before the load, because `loadChanged` asks `allowed` about this address as soon as
        // the load starts. Just one link is approved at a time, and a link that is not on the
        // sign-in host must pass the normal rule.
        approvedEmailURL_ = url->text();
    }
    load(url->text());
    return true;
}

void ScorekeeperBrowser::returnToGame() {
    if (!gameID_.get()) return;
    open();
    // Ends the approval, so from here on the earlier sign-in link is refused like any other
    // address outside the rule.
    approvedEmailURL_.reset();
    load(gamePage().text());
}

// Loads again what is shown only if that is a visible, allowed page. With no view it opens one; a
// hidden view, a missing or refused address, or the approved sign-in link leads back to the game
// page instead.
void ScorekeeperBrowser::reload() {
    WebKitWebView* view = webView_.get();
    if (!view) {
        open();
        return;
    }
    const char* uri = webkit().web_view_get_uri(view);
    if (!uri || !allowed(uri) || !gtk_widget_get_visible(GTK_WIDGET(view)) ||
        uri == approvedEmailURL_) {
        returnToGame();
        return;
    }
    // This path does not go through `load`, so it sets the state and the timer itself.
    loading_.assign(true);
    message_.assign(std::nullopt);
    armLoadTimer();
    webkit().web_view_reload(view);
}

}  // namespace quelvo
