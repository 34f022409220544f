/*
 * Carries messages from the scorekeeper page to the scoring broker and turns each outcome into one
 * reply. A queue report is answered on arrival; other messages are posted to the main executor as
 * a Pending, run as a coroutine against the broker, and closed in finish. The page's identity is
 * captured on arrival and compared again before the task starts and after it ends, so a reply
 * meant for one document does not reach its successor. The queueConnected_ flag ties these paths
 * together: a successful connect sets it, and queue reports are refused without it.
 */
#include "scoring/QuelvoScorekeeperMessageBridge.hpp"

#include <stdexcept>
#include <utility>

#include "base/Text.hpp"
#include "platform/Task.hpp"
#include "scoring/QuelvoScoringPagePolicy.hpp"
#include "scoring/QuelvoScoringScope.hpp"

namespace quelvo {

namespace {

// A check of the bridge's own that failed: never a temporary loss of connection.
class BridgeRefusal : public std::runtime_error {
  public:
    BridgeRefusal() : std::runtime_error("The scorekeeper message does not fit the loaded game.") {}
};

ScorekeeperAnswer valueAnswer(nlohmann::json value) {
    return {std::move(value), std::nullopt};
}

ScorekeeperAnswer errorAnswer(std::string text) {
    return {std::nullopt, std::move(text)};
}

// The size test together with both lookups rules out extra keys; the two names must differ for
// this to hold.
bool hasExactlyTheKeys(const nlohmann::json& body, const char* first, const char* second) {
    return body.size() == 2 && body.contains(first) && body.contains(second);
}

}  // namespace

// One message between its arrival and its answer.
struct QuelvoScorekeeperMessageBridge::Pending {
    // Weak while the message waits its turn, so a queued message does not keep a closed bridge or
    // view alive.
    std::weak_ptr<QuelvoScorekeeperMessageBridge> bridge;
    std::weak_ptr<const ScorekeeperPageView> view;
    // Used only for comparing addresses and never dereferenced, as the view may be gone by then.
    const ScorekeeperPageView* sender = nullptr;
    bool fromTopDocument = false;
    std::optional<Uuid> document;
    std::string operation;
    nlohmann::json body;
    ScorekeeperReply reply;
    // Held from the start of the task to its end.
    std::shared_ptr<QuelvoScorekeeperMessageBridge> heldBridge;
    std::shared_ptr<const ScorekeeperPageView> heldView;
    bool releasesLock = false;

    // The reply is moved out and cleared before it is called, so a second answer does nothing,
    // even one made from within the reply itself.
    void answer(ScorekeeperAnswer answer) {
        ScorekeeperReply once = std::move(reply);
        reply = nullptr;
        if (once) once(std::move(answer));
    }
};

std::shared_ptr<QuelvoScorekeeperMessageBridge> QuelvoScorekeeperMessageBridge::make(
    std::shared_ptr<QuelvoScoringBroker> broker, Uuid gameID, std::string trustedHost,
    Executor& main) {
    return std::shared_ptr<QuelvoScorekeeperMessageBridge>(new QuelvoScorekeeperMessageBridge(
        std::move(broker), gameID, std::move(trustedHost), main));
}

QuelvoScorekeeperMessageBridge::QuelvoScorekeeperMessageBridge(
    std::shared_ptr<QuelvoScoringBroker> broker, Uuid gameID, std::string trustedHost,
    Executor& main)
    : broker_(std::move(broker)),
      gameID_(gameID),
      trustedHost_(std::move(trustedHost)),
      main_(&main) {}

// The sender must be the very view the bridge is attached to now, and its page needs a scheme and
// a host before the policy is asked. The host is compared in lower case, and a URL without a port
// passes 0.
bool QuelvoScorekeeperMessageBridge::pageAllows(const ScorekeeperPageView* view,
                                                bool fromTopDocument) const {
    const std::shared_ptr<const ScorekeeperPageView> current = webView_.lock();
    if (!current || current.get() != view) return false;
    // The sealed top document is the view's current page, so its origin is that page's.
    const std::optional<Url> page = current->currentURL();
    if (!page || !page->scheme() || !page->host()) return false;
    return QuelvoScoringPagePolicy::allows(page, page, fromTopDocument, *page->scheme(),
                                           text::asciiLowercased(*page->host()),
                                           page->port().value_or(0), gameID_, trustedHost_);
}

std::optional<Uuid> QuelvoScorekeeperMessageBridge::documentID() const {
    if (!queueHealth_) return std::nullopt;
    return queueHealth_->documentID();
}

// Clears the health observation along with the flag, so that what was seen on the old connection
// does not linger.
void QuelvoScorekeeperMessageBridge::disconnectQueue() {
    queueConnected_ = false;
    if (queueHealth_) queueHealth_->clearObservation();
}

bool QuelvoScorekeeperMessageBridge::answerQueueStatus(const nlohmann::json& body) {
    if (!queueConnected_ || !queueHealth_) return false;
    const double uptime = toSeconds(main_->clock().now());
    return queueHealth_->receive(body, uptime);
}

void QuelvoScorekeeperMessageBridge::receive(ScorekeeperMessage message, ScorekeeperReply reply) {
    const nlohmann::json& body = message.body;
    if (!pageAllows(message.view, message.fromTopDocument) || !body.is_object() || body.empty() ||
        !body.contains("operation") || !body["operation"].is_string()) {
        reply(errorAnswer(refusedText));
        return;
    }
    // Copied out because body refers into message, whose body is moved into the Pending further
    // down; body must not be read after that move.
    std::string operation = body["operation"].get<std::string>();
    if (operation == "queue-status") {
        reply(answerQueueStatus(body) ? valueAnswer({{"accepted", true}})
                                      : errorAnswer(queueUnavailableText));
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->bridge = weak_from_this();
    pending->view = webView_;
    pending->sender = message.view;
    pending->fromTopDocument = message.fromTopDocument;
    // Without a queue health object this is none both now and later, so the comparisons then rest
    // on the view alone.
    pending->document = documentID();
    pending->operation = std::move(operation);
    pending->body = std::move(message.body);
    pending->reply = std::move(reply);
    main_->post([pending] {
        std::shared_ptr<QuelvoScorekeeperMessageBridge> bridge = pending->bridge.lock();
        std::shared_ptr<const ScorekeeperPageView> view = pending->view.lock();
        // The bridge, view or document may have gone between posting and running; the broker is
        // not called in that case.
        if (!bridge || !view || bridge->documentID() != pending->document) {
            pending->answer(errorAnswer(closedText));
            return;
        }
        // Strong references from here on, because the coroutine works on this bridge across its
        // suspensions.
        pending->heldBridge = bridge;
        pending->heldView = view;
        bridge->start(pending);
    });
}

void QuelvoScorekeeperMessageBridge::start(std::shared_ptr<Pending> pending) {
    spawn(*main_, run(pending), [pending](Outcome<std::string> outcome) {
        const std::shared_ptr<QuelvoScorekeeperMessageBridge> bridge = pending->heldBridge;
        // The references are dropped only after finish has returned, since finish still uses the
        // bridge and looks up the view through a weak pointer.
        bridge->finish(pending, std::move(outcome));
        pending->heldBridge.reset();
        pending->heldView.reset();
    });
}

// Gives the answer as JSON text, which finish parses. Failures leave as exceptions and are sorted
// there. The body reference stays valid across the awaits because the coroutine holds its own
// share of the Pending.
Task<std::string> QuelvoScorekeeperMessageBridge::run(std::shared_ptr<Pending> pending) {
    const nlohmann::json& body = pending->body;
    if (pending->operation == "connect" || pending->operation == "snapshot") {
        if (!hasExactlyTheKeys(body, "operation", "gameId") || !body["gameId"].is_string() ||
            Uuid::parse(body["gameId"].get<std::string>()) != gameID_) {
            throw BridgeRefusal();
        }
        if (pending->operation == "snapshot") {
            QuelvoScoringSnapshot snapshot = co_await broker_->snapshot(gameID_);
            co_return snapshot.data();
        }
        // Disconnects before waiting for the session, so queue reports are refused while
        // connecting and stay refused if the connect fails.
        disconnectQueue();
        QuelvoScoringPageSession session = co_await broker_->pageSession(gameID_);
        co_return session.toJson().dump();
    }
    if (pending->operation != "command" || !hasExactlyTheKeys(body, "operation", "command")) {
        throw BridgeRefusal();
    }
    const nlohmann::json& value = body["command"];
    // An array passes here but is refused by QuelvoScoringCommand::read, which accepts only an
    // object.
    if (!value.is_object() && !value.is_array()) throw BridgeRefusal();
    QuelvoScoringCommand command = QuelvoScoringCommand::read(value.dump());
    if (command.gameID != gameID_) throw BridgeRefusal();
    // Recorded before the command is moved away; finish acts on it only if the broker succeeds.
    pending->releasesLock = command.action == "release-lock";
    QuelvoScoringResult result = co_await broker_->execute(std::move(command));
    co_return result.toJson().dump();
}

bool QuelvoScorekeeperMessageBridge::pageUnchanged(const Pending& pending) const {
    return webView_.lock().get() == pending.sender && documentID() == pending.document;
}

void QuelvoScorekeeperMessageBridge::finish(const std::shared_ptr<Pending>& pending,
                                            Outcome<std::string> outcome) {
    std::exception_ptr failure = outcome.error();
    // A success is turned into a failure when the page changed during the wait. The broker may
    // have carried out the command by then, which is why the texts speak of scoring not being
    // confirmed.
    if (!failure &&
        (!pageUnchanged(*pending) || !pageAllows(pending->sender, pending->fromTopDocument))) {
        failure = std::make_exception_ptr(BridgeRefusal());
    }
    if (!failure) {
        // Parsing without exceptions gives a discarded value for malformed text, which is handled
        // below as a refusal.
        nlohmann::json value = nlohmann::json::parse(outcome.value(), nullptr, false);
        if (!value.is_discarded()) {
            if (pending->operation == "connect") queueConnected_ = true;
            if (pending->releasesLock) disconnectQueue();
            pending->answer(valueAnswer(std::move(value)));
            return;
        }
        failure = std::make_exception_ptr(BridgeRefusal());
    }
    // A failed command resolves the page's promise with a "failure" kind, so the page can tell a
    // lost connection from a case to review. Failures of other operations, or of a command whose
    // page has changed, reject it with a fixed text.
    if (pending->operation == "command" && pageUnchanged(*pending)) {
        const bool temporary = QuelvoScoringRecovery::isTemporaryConnection(failure);
        pending->answer(valueAnswer({{"failure", temporary ? "connection" : "review"}}));
        return;
    }
    pending->answer(errorAnswer(notConfirmedText));
}

}  // namespace quelvo
