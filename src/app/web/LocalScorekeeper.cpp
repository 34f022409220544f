/*
 * Hosts the local scorekeeper page for one game in a WebKit view, serving its files through a
 * custom scheme and answering its messages from the scoring store. open builds the view, ties it
 * to this host and loads the page; file requests find the host again through a pointer kept on the
 * view. A message passes the seal and the connection test, then goes to snapshot or command. close
 * undoes what open set up and has to run before the host goes away. The store is held by pointer,
 * so it must live until then. Failures to load or save end up in issue_.
 */
#include "web/LocalScorekeeper.hpp"

#include <gtk/gtk.h>

#include <limits>
#include <set>
#include <utility>

#include "base/QuelvoError.hpp"
#include "base/Url.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/URLLoadingError.hpp"
#include "scoring/JavaScriptCoreLibrary.hpp"
#include "web/LocalScorekeeperFiles.hpp"
#include "web/WebKitLibrary.hpp"
#include "web/WebPageGlue.hpp"

namespace quelvo {

namespace {

// The web view's pointer to the host that serves its scheme requests.
constexpr const char* hostKey = "quelvo-local-scorekeeper";

// Frames have no place in the page: WebKitGTK does not say which frame a navigation targets,
// so none may load at all.
constexpr const char* pagePolicy = "frame-src 'none'; child-src 'none'";

// The page's globals, and a random UUID where the page's context offers none.
constexpr const char* pageScript = R"JS((() => {
  const constant = (name, value) => Object.defineProperty(window, name,
    { value, writable: false, configurable: false, enumerable: false });
  constant('zorvantaQuelvoLocal', true);
  constant('zorvantaQuelvoPresentation', Object.freeze({ embedded: true }));
  const random = window.crypto;
  if (random && typeof random.randomUUID !== 'function') {
    const randomUUID = () => '10000000-1000-4000-8000-100000000000'.replace(/[018]/g, (c) =>
      (Number(c) ^ (random.getRandomValues(new Uint8Array(1))[0] & (15 >> (Number(c) / 4))))
        .toString(16));
    Object.defineProperty(random, 'randomUUID',
      { value: randomUUID, writable: false, configurable: false, enumerable: false });
  }
})();)JS";

GQuark urlLoadingErrorDomain() {
    // GLib keeps the pointer instead of copying the text, so it has to be a literal that lives for
    // the whole run.
    return g_quark_from_static_string("quelvo-url-loading-error-quark");
}

// Finishes the request with an error. WebKit takes its own copy, so the error is freed here.
void refuse(WebKitURISchemeRequest* request, URLLoadingError code, const char* text) {
    GError* error = g_error_new_literal(urlLoadingErrorDomain(), int(code), text);
    webkit().uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Compares scheme and host and leaves path and fragment to the callers; an address that did not
// parse is not local.
bool isLocalPage(const std::optional<Url>& url) {
    return url && url->scheme() == LocalScorekeeperFiles::scheme &&
           url->host() == LocalScorekeeperFiles::host;
}

// pageAddress puts this text into the address and connected compares against it, so both have to
// use this one form, with the UUID in lower case.
std::string routeOf(const Uuid& game) {
    return "/game/" + game.lowerText() + "/scorekeeper";
}

// Equal sizes and no unknown key together mean the same set, since an object's keys are unique.
// With operation and gameId expected, a third key fails on size, and operation with game fails on
// the name. The body must already be known to be an object.
bool hasExactly(const nlohmann::json& body, const std::set<std::string>& keys) {
    if (body.size() != keys.size()) return false;
    for (const auto& [key, value] : body.items()) {
        if (!keys.count(key)) return false;
    }
    return true;
}

// The exception travels up to messageReceived, which turns it into the page's error reply.
[[noreturn]] void invalidRequest() {
    throw QuelvoError(LocalScorekeeper::invalidRequestText);
}

// Hands `saved` the game the document holds, or why it does not read as one; a document that
// names no game is no score.
void handOver(const LocalScorekeeper::Saved& saved, const std::string& document) {
    std::optional<LocalSavedGame> game;
    // Only the reading is inside the try. Were the callback inside too, an exception thrown by it
    // would be handed back to it as a document that could not be read.
    try {
        game = LocalSavedGame::read(document);
    } catch (...) {
        saved(Outcome<LocalSavedGame>(std::current_exception()));
        return;
    }
    if (game) saved(Outcome<LocalSavedGame>(std::move(*game)));
}

}  // namespace

// The GLib signal handlers, each forwarding to the host that connected it.
struct LocalScorekeeper::Signals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer host) {
        return static_cast<LocalScorekeeper*>(host)->decidePolicy(decision, type);
    }
    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer host) {
        static_cast<LocalScorekeeper*>(host)->loadChanged(event);
    }
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                               gpointer host) {
        static_cast<LocalScorekeeper*>(host)->loadFailed(error);
        // TRUE marks the failure as handled, which keeps WebKit from showing its own error page in
        // the view.
        return TRUE;
    }
    static void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer host) {
        // The view and the game are kept, so reload can start the page again after this.
        static_cast<LocalScorekeeper*>(host)->issue_.assign(std::string(closedText));
    }
    static gboolean message(WebKitUserContentManager* manager, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer host) {
        static_cast<LocalScorekeeper*>(host)->messageReceived(manager, value, reply);
        // messageReceived has answered by the time it returns, so the reply need not be kept
        // beyond this call.
        return TRUE;
    }
};

std::string LocalScorekeeper::pageAddress(const Uuid& game) {
    return std::string(LocalScorekeeperFiles::scheme) + "://" + LocalScorekeeperFiles::host + "/" +
           LocalScorekeeperFiles::entry + "#" + routeOf(game);
}

LocalScorekeeper::LocalScorekeeper(Saved onSaved) : onSaved_(std::move(onSaved)) {}

LocalScorekeeper::~LocalScorekeeper() {
    close();
}

void LocalScorekeeper::open(const Uuid& id, LocalScoringStore& store,
                            std::optional<std::filesystem::path> resources,
                            WebKitNetworkSession* session) {
    // The same game with a live view keeps its page and state; the store, folder and session
    // passed in are then ignored. After close there is no view, so the same game opens afresh.
    if (gameID_ == id && web_.get()) return;
    // Closing comes before the folder check, so a missing folder does not leave the previous game
    // on screen. It also clears issue_, so a message set earlier would be lost.
    close();
    const std::optional<std::filesystem::path> root =
        resources ? resources : LocalScorekeeperFiles::installed();
    if (!root) {
        issue_.assign(std::string(missingText));
        return;
    }
    // WebKit takes one handler per scheme and context, for the whole run.
    static const bool registered = [] {
        // The handler outlives any single host, so it is registered without a host pointer;
        // serveRequest finds the host through the requesting view.
        webkit().web_context_register_uri_scheme(webkit().web_context_get_default(),
                                                 LocalScorekeeperFiles::scheme, &serveRequest,
                                                 nullptr, nullptr);
        return true;
    }();
    (void)registered;
    store_ = &store;
    gameID_ = id;
    resourceRoot_ = root;

    WebKitSettings* settings = webkit().settings_new();
    webkit().settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifndef NDEBUG
    webkit().settings_set_enable_developer_extras(settings, TRUE);
#else
    // Anyone at the desk could drive the page and write scores through the inspector.
    webkit().settings_set_enable_developer_extras(settings, FALSE);
#endif
    WebKitUserContentManager* manager = webkit().user_content_manager_new();
    // Renewed before its script is taken, so the script put into this page and the later
    // seal_.open work from the same seal.
    seal_.renew();
    WebPageGlue::addTopFrameScript(manager, pageScript);
    WebPageGlue::addTopFrameScript(manager, seal_.script());
    // Connected before the handler is registered, so no message can arrive between the two
    // unheard. The signal's detail has to be the name registered below.
    g_signal_connect(manager,
                     (std::string("script-message-with-reply-received::") + handlerName).c_str(),
                     G_CALLBACK(Signals::message), this);
    webkit().user_content_manager_register_script_message_handler_with_reply(manager, handlerName,
                                                                             nullptr);
    // The session, content manager and page policy can only be given at construction, hence
    // g_object_new with properties; the list must end with nullptr.
    WebKitWebView* view = webKitCast<WebKitWebView>(
        webkit().web_view_get_type,
        g_object_new(webkit().web_view_get_type(), "network-session",
                     session ? session : webkit().network_session_get_default(), "settings",
                     settings, "user-content-manager", manager, "default-content-security-policy",
                     pagePolicy, nullptr));
    // A new widget's reference is floating; sinking it gives the host a reference of its own,
    // which close releases.
    g_object_ref_sink(view);
    // The view holds its own references to both objects, so the ones from their creation are given
    // up.
    g_object_unref(settings);
    g_object_unref(manager);
    // Must be in place before load, as requests for the page's files are refused without it. The
    // pointer owns nothing, and close clears it.
    g_object_set_data(G_OBJECT(view), hostKey, this);
    webkit().web_view_set_zoom_level(view, pageZoom);
    g_signal_connect(view, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(Signals::processTerminated), this);
    // load reads the view from web_ and the address from gameID_, so both are set by now.
    web_.assign(view);
    load();
}

void LocalScorekeeper::stopLoadTimer() {
    // An id of 0 stands for no running timer, which makes repeated calls harmless.
    if (loadTimer_) g_source_remove(loadTimer_);
    loadTimer_ = 0;
}

// Starts or restarts the page with a fresh time limit. Needs a view and a game, which open and
// reload make sure of.
void LocalScorekeeper::load() {
    stopLoadTimer();
    loadTimer_ = g_timeout_add_seconds(
        guint(loadTimeout.count()),
        [](gpointer data) -> gboolean {
            auto* host = static_cast<LocalScorekeeper*>(data);
            // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise
            // stopLoadTimer would later remove an id that no longer exists.
            host->loadTimer_ = 0;
            // The stop can come back as a cancelled load, which loadFailed ignores, so the timeout
            // text is the one that stays.
            if (host->web_.get()) webkit().web_view_stop_loading(host->web_.get());
            host->issue_.assign(std::string(timedOutText));
            return G_SOURCE_REMOVE;
        },
        this);
    webkit().web_view_load_uri(web_.get(), pageAddress(*gameID_).c_str());
}

void LocalScorekeeper::reload() {
    // Does nothing before open or after close. Otherwise the same view, seal and store go on being
    // used.
    if (!web_.get() || !gameID_) return;
    issue_.assign(std::nullopt);
    load();
}

// Can be called repeatedly, and without a view it only resets the state. The timer goes first
// because its callback holds this host.
void LocalScorekeeper::close() {
    stopLoadTimer();
    if (WebKitWebView* view = web_.get()) {
        webkit().web_view_stop_loading(view);
        WebKitUserContentManager* manager = webkit().web_view_get_user_content_manager(view);
        webkit().user_content_manager_unregister_script_message_handler(manager, handlerName,
                                                                        nullptr);
        // Others may still hold the view or its manager after this, so the handlers and the host
        // pointer are removed and no later signal or request can reach this host.
        g_signal_handlers_disconnect_by_data(manager, this);
        g_signal_handlers_disconnect_by_data(view, this);
        g_object_set_data(G_OBJECT(view), hostKey, nullptr);
        // web_ is emptied while the host's reference still keeps the view alive; the reference is
        // dropped only afterwards.
        web_.assign(nullptr);
        g_object_unref(view);
    }
    gameID_.reset();
    store_ = nullptr;
    issue_.assign(std::nullopt);
}

void LocalScorekeeper::serveRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* view = webkit().uri_scheme_request_get_web_view(request);
    auto* host =
        view ? static_cast<LocalScorekeeper*>(g_object_get_data(G_OBJECT(view), hostKey)) : nullptr;
    // A view without a host, such as one already closed, gets a refusal, as a request has to be
    // finished one way or the other.
    if (!host || !host->resourceRoot_) {
        refuse(request, URLLoadingError::badURL, "This address is not the local scorekeeper's.");
        return;
    }
    host->serveFile(request);
}

// Resolves the address to a file and answers with its bytes. Each way out finishes the request
// exactly once: a bad address, a file outside the folder, a failed read, a missing file, or the
// content.
void LocalScorekeeper::serveFile(WebKitURISchemeRequest* request) const {
    const char* address = webkit().uri_scheme_request_get_uri(request);
    const LocalScorekeeperFiles::Resolved resolved =
        LocalScorekeeperFiles::resolve(*resourceRoot_, address ? address : "");
    if (std::holds_alternative<LocalScorekeeperFiles::BadAddress>(resolved)) {
        refuse(request, URLLoadingError::badURL, "This address is not the local scorekeeper's.");
        return;
    }
    if (std::holds_alternative<LocalScorekeeperFiles::OutsideFolder>(resolved)) {
        refuse(request, URLLoadingError::noPermissionsToReadFile,
               "This file lies outside the local scorekeeper.");
        return;
    }
    const std::filesystem::path& file = std::get<std::filesystem::path>(resolved);
    std::optional<std::string> bytes;
    // A failed read throws, while a missing file comes back as no value; the two give the page
    // different error codes.
    try {
        bytes = AtomicFile::read(file);
    } catch (const std::exception& error) {
        GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
        webkit().uri_scheme_request_finish_error(request, failure);
        g_error_free(failure);
        return;
    }
    if (!bytes) {
        GError* failure =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The file does not exist.");
        webkit().uri_scheme_request_finish_error(request, failure);
        g_error_free(failure);
        return;
    }
    const gint64 length = gint64(bytes->size());
    // g_bytes_new copies the content, so WebKit can read the stream after `bytes` has gone out of
    // scope.
    GBytes* content = g_bytes_new(bytes->data(), bytes->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(content);
    g_bytes_unref(content);
    WebKitURISchemeResponse* response = webkit().uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    const std::string type = LocalScorekeeperFiles::contentType(file) + "; charset=utf-8";
    webkit().uri_scheme_response_set_content_type(response, type.c_str());
    webkit().uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Only the local page's own addresses, in the view itself: every other scheme or host and
// every new window is cancelled; frames are kept out by the page policy.
gboolean LocalScorekeeper::decidePolicy(WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type) {
    // FALSE leaves responses to WebKit's default handling. They also have to leave here because a
    // response decision is not the navigation type that the cast below expects.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit().navigation_policy_decision_get_navigation_action(
        webKitCast<WebKitNavigationPolicyDecision>(webkit().navigation_policy_decision_get_type,
                                                   decision));
    const char* uri = webkit().uri_request_get_uri(webkit().navigation_action_get_request(action));
    // A new window has a navigation action too but fails the type test, so it is cancelled even
    // for a local address. A missing address is cancelled as well.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
        isLocalPage(Url::parse(uri))) {
        webkit().policy_decision_use(decision);
    } else {
        webkit().policy_decision_ignore(decision);
    }
    // TRUE tells WebKit that the decision has been made here, by use or by ignore.
    return TRUE;
}

void LocalScorekeeper::loadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_FINISHED) stopLoadTimer();
}

void LocalScorekeeper::loadFailed(const GError* error) {
    // Leaves before the timer is stopped: when reload interrupts a load, the cancellation belongs
    // to the old load, while the running timer already belongs to the new one.
    if (WebPageGlue::isCancellation(error)) return;
    stopLoadTimer();
    issue_.assign(std::string(error->message));
}

// From the current view's top document, showing the open game's route.
bool LocalScorekeeper::connected(WebKitUserContentManager* manager) const {
    WebKitWebView* view = web_.get();
    // Comparing managers turns away a message that comes from an earlier view's page after another
    // game was opened.
    if (!view || webkit().web_view_get_user_content_manager(view) != manager || !gameID_ ||
        !store_) {
        return false;
    }
    const char* shown = webkit().web_view_get_uri(view);
    const std::optional<Url> url = shown ? Url::parse(shown) : std::nullopt;
    // The fragment must match exactly, so a page that has moved to another route or another game's
    // address no longer counts as connected.
    return isLocalPage(url) && url->fragment() == routeOf(*gameID_);
}

void LocalScorekeeper::messageReceived(WebKitUserContentManager* manager, JSCValue* value,
                                       WebKitScriptMessageReply* reply) {
    // Made first, since each path below answers through it.
    const ScorekeeperReply answerPage =
        WebPageGlue::replyThrough(reply, jsc().value_get_context(value));
    ScorekeeperDocumentSeal::Opened opened = seal_.open(WebPageGlue::jsonOf(value));
    // All three must hold before the body is looked at; the object test is also what lets answer
    // and hasExactly treat it as a set of keys.
    if (!opened.sealed || !connected(manager) || !opened.body.is_object()) {
        answerPage({std::nullopt, std::string(notConnectedText)});
        return;
    }
    try {
        answerPage({answer(opened.body), std::nullopt});
    } catch (const std::exception& error) {
        // Malformed requests, unreadable documents and errors from the store all arrive here. The
        // same text goes to issue_ and to the page, so both tell the same story.
        const std::string text = std::string(notSavedPrefix) + error.what();
        issue_.assign(text);
        answerPage({std::nullopt, text});
    }
}

nlohmann::json LocalScorekeeper::answer(const nlohmann::json& body) {
    const auto operation = body.find("operation");
    // The type is settled before the comparisons; an unknown operation falls through to the same
    // refusal at the end.
    if (operation == body.end() || !operation->is_string()) invalidRequest();
    if (*operation == "snapshot") return snapshot(body);
    if (*operation == "command") return command(body);
    invalidRequest();
}

nlohmann::json LocalScorekeeper::snapshot(const nlohmann::json& body) const {
    if (!hasExactly(body, {"operation", "gameId"})) invalidRequest();
    const nlohmann::json& game = body.at("gameId");
    // The page has to name the open game in lower case; the same UUID in capitals is refused.
    if (!game.is_string() || game.get<std::string>() != gameID_->lowerText()) invalidRequest();
    const nlohmann::json document = nlohmann::json::parse(store_->read(*gameID_));
    nlohmann::json shown = nlohmann::json::object();
    // Only these four keys reach the page, whatever else the stored document holds. A key the
    // document lacks is left out rather than sent as null.
    for (const char* key : {"game", "plays", "revision", "deviceId"}) {
        if (document.contains(key)) shown[key] = document.at(key);
    }
    return shown;
}

nlohmann::json LocalScorekeeper::command(const nlohmann::json& body) {
    if (!hasExactly(body, {"operation", "command", "expectedRevision"})) invalidRequest();
    const nlohmann::json& order = body.at("command");
    const nlohmann::json& revision = body.at("expectedRevision");
    // Signed and unsigned integers both pass; 1.5 and the text "3" do not.
    if (!order.is_object() || !revision.is_number_integer()) invalidRequest();
    // The parser keeps non-negative numbers as unsigned, so the upper bound is tested there:
    // 9223372036854775807 passes, while 9223372036854775808 would not fit the signed type read
    // below.
    if (revision.is_number_unsigned() &&
        revision.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        invalidRequest();
    }
    // If this throws, nothing below runs: onSaved_ is not told of a score, and messageReceived
    // sets the issue.
    LocalScoringStore::Executed executed =
        store_->execute(order, revision.get<std::int64_t>(), *gameID_);
    if (onSaved_) handOver(onSaved_, executed.document);
    // A command that went through clears the message of an earlier failure.
    issue_.assign(std::nullopt);
    // A member of a local is not moved on return by itself, so without std::move the receipt would
    // be copied.
    return std::move(executed.receipt);
}

}  // namespace quelvo
