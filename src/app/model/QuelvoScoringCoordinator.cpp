/*
 * Ties the selected game to a scoring page in the browser. A selection is matched to a configured
 * scope, a connection is built for it, and the approval model's state changes then arrive as tasks
 * on the main executor. When the model reports access, the broker is handed to the browser;
 * otherwise it is taken away. A setting read at construction picks between device pairing and
 * organization approval, which keep separate fields but share ready_, message_ and wantsOpen_. In
 * the organization case a random generation id voids a game check that a later selection or state
 * has overtaken.
 */
#include "model/QuelvoScoringCoordinator.hpp"

#include <algorithm>
#include <utility>

#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"
#include "relay/RelayPairingError.hpp"
#include "relay/RelayPairingExchange.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/ScorekeeperNavigation.hpp"

namespace quelvo {

namespace {

using DeviceState = QuelvoDevicePairingModel::State;
using OrganizationState = QuelvoOrganizationModel::State;

// The device model with the pairing client it talks through.
struct PairingHolder {
    PairingHolder(std::unique_ptr<QuelvoDevicePairingClient> pairing, const std::string& scopeID,
                  const RelayCredentialStorage& storage, const WallClock& now)
        : client(std::move(pairing)),
          model(*client, scopeID, QuelvoDeviceApprovalVault(storage), now) {}
    // Declared before `model`, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the client is there for the model's whole life.
    std::unique_ptr<QuelvoDevicePairingClient> client;
    QuelvoDevicePairingModel model;
};

// A broker keeps its client and vault for as long as a page's bridge holds it.
struct SessionBrokerHolder {
    SessionBrokerHolder(std::unique_ptr<QuelvoScoringSessionClient> scoring,
                        const std::string& scopeID, const RelayCredentialStorage& storage,
                        const WallClock& now)
        : client(std::move(scoring)), vault(storage), broker(*client, scopeID, vault, now) {}
    // The order of these three matters, since `broker` is built from the other two and must be
    // destroyed before them.
    std::unique_ptr<QuelvoScoringSessionClient> client;
    QuelvoDeviceApprovalVault vault;
    QuelvoScoringSessionBroker broker;
};

struct OrganizationBrokerHolder {
    OrganizationBrokerHolder(QuelvoOrganizationClient organization,
                             const RelayCredentialStorage& storage, const WallClock& now)
        : client(std::move(organization)), vault(storage), broker(client, vault, now) {}
    // The holder's own client, separate from the one the approval model gets. `broker` is built
    // from this member, not from the constructor parameter, which has been moved from by then.
    QuelvoOrganizationClient client;
    QuelvoOrganizationVault vault;
    QuelvoOrganizationScoringBroker broker;
};

// The select functions catch this and show the unavailable text, so a bad setup never leaves the
// coordinator as an exception.
[[noreturn]] void misconfigured() {
    throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
}

// Hands `deliver` the model's state now and after every change, each time in a task of its
// own that goes on only while the model lives and is still in the state it was delivered in.
template <class Model, class Read, class Deliver>
sigc::connection observed(const std::shared_ptr<Model>& model, sigc::signal<void()>& changed,
                          Executor& main, Read read, Deliver deliver) {
    // Weak, because the slot below is stored in the model's own signal; a shared pointer there
    // would keep the model alive for ever.
    std::weak_ptr<Model> watched = model;
    auto post = [watched, &main, read, deliver] {
        auto delivered = read(*watched.lock());
        main.post([watched, read, deliver, delivered] {
            auto current = watched.lock();
            // If the state moves from A to B before the executor gets here, the task for A is
            // dropped and only B is delivered. If it moves from A to B and back, A is delivered
            // twice, so `deliver` must bear a repeated state.
            if (current && read(*current) == delivered) deliver(current, delivered);
        });
    };
    // The signal reports only later changes, so the present state is posted by hand.
    post();
    return changed.connect(post);
}

std::optional<Uuid> gameOf(const std::optional<GameSession>& session) {
    if (!session) return std::nullopt;
    return session->game.id;
}

}  // namespace

// The factories capture the transport, executor and clock by reference, and the storage is kept as
// a pointer, so all four must outlive the coordinator. openPage is left empty for the constructor
// to fill.
QuelvoScoringCoordinator::Dependencies QuelvoScoringCoordinator::standardDependencies(
    HttpsTransport& transport, Executor& main, const RelayCredentialStorage& storage,
    const WallClock& now) {
    Dependencies made;
    made.storage = &storage;
    made.organizationStorage = &storage;
    made.pairingClient = [&transport, &main](const Url& server) {
        return std::make_unique<HTTPSQuelvoDevicePairingClient>(
            server, RelayPairingExchange::defaultExchange(transport, main));
    };
    made.scoringClient = [&transport, &main](const Url& server) {
        return std::make_unique<HTTPSQuelvoScoringSessionClient>(
            server, HTTPSQuelvoScoringSessionClient::defaultExchange(transport, main));
    };
    made.organizationClient = [&transport, &main, &now](const QuelvoOrganizationScope& scope) {
        return QuelvoOrganizationClient(scope.server, scope.binding,
                                        QuelvoOrganizationClient::defaultTransport(transport, main),
                                        now);
    };
    made.now = &now;
    made.main = &main;
    return made;
}

// A private preview host wins over a rehearsal's page host, and the live host is used when neither
// is configured.
std::string QuelvoScoringCoordinator::trustedHost(const InfoDictionary& info) {
    if (auto preview = QuelvoScoringRehearsal::privatePreviewHost(info)) return *preview;
    if (auto rehearsal = QuelvoScoringRehearsal::read(info)) return rehearsal->pageHost;
    return std::string(ScorekeeperNavigation::liveHost);
}

QuelvoScoringCoordinator::QuelvoScoringCoordinator(const InfoDictionary& info,
                                                   ScorekeeperBrowsing& browser,
                                                   Dependencies dependencies)
    : browser_(&browser),
      rehearsal_(QuelvoScoringRehearsal::read(info)),
      deps_(std::move(dependencies)),
      alive_(std::make_shared<QuelvoScoringCoordinator*>(this)) {
    if (!deps_.openPage) deps_.openPage = [](ScorekeeperBrowsing& page) { page.open(); };
    usesOrganizationConnection_ =
        info.boolean("QuelvoOrganizationConnectionsEnabled").value_or(false);
    // A configuration that cannot be read is remembered instead of thrown: with both lists empty
    // no selection finds a scope, and configurationValid_ turns the message into the unavailable
    // text. With organization connections on but embedded scoring off, the lists are empty too,
    // yet the text says not enabled.
    try {
        if (!usesOrganizationConnection_) {
            scopes_ = QuelvoScoringScope::read(info);
        } else if (info.boolean("QuelvoEmbeddedScoringEnabled") == true) {
            organizationScopes_ = QuelvoOrganizationScope::read(info);
        }
    } catch (const std::exception&) {
        scopes_.clear();
        organizationScopes_.clear();
        configurationValid_ = false;
    }
}

// Dropping alive_ first makes posted tasks and a resumed game check find the coordinator gone;
// disconnecting then stops further deliveries.
QuelvoScoringCoordinator::~QuelvoScoringCoordinator() {
    alive_.reset();
    subscription_.disconnect();
}

QuelvoScoringCoordinator::DeviceConnection QuelvoScoringCoordinator::makeConnection(
    const QuelvoScoringScope& scope) const {
    std::unique_ptr<QuelvoDevicePairingClient> pairing = deps_.pairingClient(scope.server);
    std::unique_ptr<QuelvoScoringSessionClient> scoring = deps_.scoringClient(scope.server);
    // A factory may return null or a client for a server outside the scope; either counts as a
    // misconfiguration, before any model or broker exists.
    if (!pairing || !scoring || !scope.accepts(pairing->server()) ||
        !scope.accepts(scoring->server())) {
        misconfigured();
    }
    auto model = std::make_shared<PairingHolder>(std::move(pairing), scope.scopeID, *deps_.storage,
                                                 *deps_.now);
    auto broker = std::make_shared<SessionBrokerHolder>(std::move(scoring), scope.scopeID,
                                                        *deps_.storage, *deps_.now);
    // Each pointer aims at the inner object but shares ownership of its holder, so whoever keeps
    // the model or the broker also keeps its client alive.
    return {{model, &model->model}, {broker, &broker->broker}};
}

QuelvoScoringCoordinator::OrganizationConnection
QuelvoScoringCoordinator::makeOrganizationConnection(const QuelvoOrganizationScope& scope) const {
    QuelvoOrganizationClient client = deps_.organizationClient(scope);
    if (!scope.accepts(client.server()) || !(client.binding() == scope.binding)) misconfigured();
    // The client is copied here and moved into the model below, so this step has to come first.
    auto broker =
        std::make_shared<OrganizationBrokerHolder>(client, *deps_.organizationStorage, *deps_.now);
    return {QuelvoOrganizationModel::make(std::move(client), *deps_.organizationStorage, false,
                                          *deps_.now),
            {broker, &broker->broker}};
}

// The browser has no game selected while its broker changes, and then gets the same game back. The
// id is copied beforehand because the next line clears it. A null broker takes scoring away from
// the page.
void QuelvoScoringCoordinator::handOver(std::shared_ptr<QuelvoScoringBroker> broker) {
    const std::optional<Uuid> game = browser_->gameID().get();
    browser_->selectGame(std::nullopt);
    browser_->setScoringBroker(std::move(broker));
    browser_->selectGame(game);
}

// wantsOpen_ stays set after the page opens, so access that is lost and then returns opens it
// again; a new selection clears it.
void QuelvoScoringCoordinator::openWhenWanted() {
    if (wantsOpen_) deps_.openPage(*browser_);
}

void QuelvoScoringCoordinator::dropSubscription() {
    subscription_.disconnect();
}

void QuelvoScoringCoordinator::select(const std::optional<GameSession>& session) {
    if (usesOrganizationConnection_) {
        selectOrganization(session);
        return;
    }
    const std::optional<QuelvoScoringScope> next =
        session ? QuelvoScoringScope::select(scopes_, *session) : std::nullopt;
    const std::optional<Uuid> game = gameOf(session);
    // A selection without a scope still says why once, even when nothing else changes.
    if (browser_->gameID().get() == game && scope_.get() == next && (next || message_.get())) {
        return;
    }

    wantsOpen_ = false;
    // With the game cleared, handOver() below puts none back; the new game is selected only once
    // the scope has been settled.
    browser_->selectGame(std::nullopt);
    // Another game in the same scope keeps the approval and the broker. When makeConnection()
    // throws, scope_ stays empty, so selecting the same game again makes another attempt.
    if (!next || next != scope_.get()) {
        // Unsubscribing comes before cancel(), so that the old model's last changes are not posted
        // any more.
        dropSubscription();
        if (approval_.get()) approval_.get()->cancel();
        if (broker_) broker_->invalidate();
        broker_.reset();
        handOver(nullptr);
        approval_.assign(nullptr);
        scope_.assign(std::nullopt);
        ready_.assign(false);
        if (next) {
            try {
                DeviceConnection connection = makeConnection(*next);
                broker_ = connection.broker;
                scope_.assign(next);
                approval_.assign(connection.model);
                // Observed before restore(), so that the changes it makes are delivered.
                observe(connection.model);
                connection.model->restore();
            } catch (const std::exception&) {
                message_.assign(std::string(unavailableText));
            }
        }
    }
    browser_->selectGame(game);
    // Without a scope the text is chosen in order: bad configuration, no game, not enabled. With
    // one, the message is cleared only if scope_ was set, which keeps the text of a failed
    // connection.
    if (!next) {
        message_.assign(std::string(!configurationValid_ ? unavailableText
                                    : !session           ? noGameText
                                                         : notEnabledText));
    } else if (scope_.get()) {
        message_.assign(std::nullopt);
    }
}

void QuelvoScoringCoordinator::observe(const std::shared_ptr<QuelvoDevicePairingModel>& model) {
    std::weak_ptr<QuelvoScoringCoordinator*> alive = alive_;
    subscription_ = observed(
        model, model->changed(), *deps_.main, [](const auto& watched) { return watched.state(); },
        [alive](const std::shared_ptr<QuelvoDevicePairingModel>& current,
                const DeviceState& state) {
            auto self = alive.lock();
            // A task posted for an earlier model may still arrive after the selection has changed;
            // comparing it with the held model drops it.
            if (self && (*self)->approval_.get() == current) (*self)->apply(state);
        });
}

void QuelvoScoringCoordinator::apply(const QuelvoDevicePairingModel::State& state) {
    if (state.kind == DeviceState::Kind::approved) {
        // Only the first approval hands the broker over. Doing it again for a repeated state would
        // deselect and reselect the game under an open page.
        if (!ready_.get()) handOver(broker_);
        ready_.assign(true);
        openWhenWanted();
        return;
    }
    // Read before ready_ is cleared, because accessLost() has to tell a loss from an approval that
    // was never there.
    const bool wasReady = ready_.get();
    ready_.assign(false);
    if (broker_) broker_->invalidate();
    handOver(nullptr);
    accessLost(wasReady);
}

// The approval view comes up only when working access is lost while the page is wanted, not during
// a first pairing.
void QuelvoScoringCoordinator::accessLost(bool wasReady) {
    if (wasReady && wantsOpen_) showApproval_.assign(true);
}

void QuelvoScoringCoordinator::selectOrganization(const std::optional<GameSession>& session) {
    const std::optional<QuelvoOrganizationScope> scope =
        session ? QuelvoOrganizationScope::select(organizationScopes_, *session) : std::nullopt;
    selectOrganization(scope, gameOf(session));
}

void QuelvoScoringCoordinator::cancelOrganizationRestore() {
    if (organizationRestore_) organizationRestore_->request_stop();
    // A stop source cannot be used again once stopped, so the next restore gets a new one.
    organizationRestore_.reset();
}

void QuelvoScoringCoordinator::selectOrganization(
    const std::optional<QuelvoOrganizationScope>& scope, const std::optional<Uuid>& gameID) {
    if (browser_->gameID().get() == gameID && organizationScope_.get() == scope) {
        if (scope || message_.get()) return;
    }
    wantsOpen_ = false;
    ready_.assign(false);
    // Voids a game check still awaited for the previous selection. Comparing game and scope alone
    // would miss a move from one game to another and back.
    organizationGeneration_ = Uuid::random();
    cancelOrganizationRestore();

    browser_->selectGame(std::nullopt);
    handOver(nullptr);
    if (organizationBroker_) organizationBroker_->invalidate();

    const std::shared_ptr<QuelvoOrganizationModel> held = organizationApproval_.get();
    if (scope && scope == organizationScope_.get()) {
        // Besides dropping its running work, suspend() clears the model's busy flag; without that,
        // restore() below would return at once.
        if (held) held->suspend();
    } else {
        dropSubscription();
        if (held) held->suspend();
        organizationApproval_.assign(nullptr);
        organizationScope_.assign(std::nullopt);
        organizationBroker_.reset();
        if (scope) {
            try {
                OrganizationConnection connection = makeOrganizationConnection(*scope);
                organizationBroker_ = connection.broker;
                organizationScope_.assign(scope);
                organizationApproval_.assign(connection.model);
                observe(connection.model);
            } catch (const std::exception&) {
                message_.assign(std::string(unavailableText));
            }
        }
    }

    // The game has to be in place before the restore, because applyOrganization() reads it from
    // the browser and treats a missing one as no access.
    browser_->selectGame(gameID);
    const std::shared_ptr<QuelvoOrganizationModel> model = organizationApproval_.get();
    if (model) {
        message_.assign(std::string(checkingAccessText));
        organizationRestore_.emplace();
        // The outcome is ignored because the model reports through its state, which observe()
        // delivers.
        spawn(
            *deps_.main, model->restore(), [](Outcome<void>) {}, organizationRestore_->get_token());
        return;
    }
    // A scope without a model means that the connection could not be built, hence the unavailable
    // text.
    message_.assign(std::string(!configurationValid_ || scope ? unavailableText
                                : !gameID                     ? noGameText
                                                              : notEnabledText));
}

void QuelvoScoringCoordinator::observe(const std::shared_ptr<QuelvoOrganizationModel>& model) {
    std::weak_ptr<QuelvoScoringCoordinator*> alive = alive_;
    Executor* main = deps_.main;
    subscription_ = observed(
        model, model->state().changed(), *main,
        [](const auto& watched) { return watched.state().get(); },
        [alive, main](const std::shared_ptr<QuelvoOrganizationModel>& current,
                      const OrganizationState& state) {
            auto self = alive.lock();
            if (!self || (*self)->organizationApproval_.get() != current) return;
            // Spawned as a task of its own, because applying a connected state has to wait for the
            // game check.
            spawn(*main, (*self)->applyOrganization(current, state), [](Outcome<void>) {});
        });
}

// The model and the state are taken by value, since the coroutine runs on after the callback that
// passed them has returned.
Task<void> QuelvoScoringCoordinator::applyOrganization(
    std::shared_ptr<QuelvoOrganizationModel> model, QuelvoOrganizationModel::State state) {
    // Each delivered state takes a new id, so of two overlapping checks only the later one can
    // still set the outcome.
    const Uuid generation = organizationGeneration_ = Uuid::random();
    const bool wasReady = ready_.get();
    ready_.assign(false);
    const std::optional<Uuid> game = browser_->gameID().get();
    const QuelvoOrganizationCapabilities& capabilities = model->capabilities().get();
    const bool scorekeeping =
        std::find(capabilities.begin(), capabilities.end(),
                  QuelvoOrganizationCapability::scorekeeping) != capabilities.end();
    // Connected but without scorekeeping, a game or a broker gives the not included text; other
    // states clear the message.
    if (state.kind != OrganizationState::Kind::connected || !scorekeeping || !game ||
        !organizationBroker_) {
        if (organizationBroker_) organizationBroker_->invalidate();
        handOver(nullptr);
        message_.assign(state.kind == OrganizationState::Kind::connected
                            ? std::optional<std::string>(notIncludedText)
                            : std::nullopt);
        accessLost(wasReady);
        co_return;
    }

    // A shared copy, because a new selection may reset organizationBroker_ while the check is
    // awaited.
    const std::shared_ptr<QuelvoOrganizationScoringBroker> broker = organizationBroker_;
    handOver(broker);
    message_.assign(std::string(checkingGameText));
    std::weak_ptr<QuelvoScoringCoordinator*> alive = alive_;
    bool confirmed = false;
    try {
        // The session itself is discarded; what counts is that it was obtained without an
        // exception. The browser already has the broker, but ready_ stays false until then, so the
        // page is not opened.
        Task<QuelvoScoringPageSession> checked = broker->pageSession(*game);
        co_await std::move(checked);
        confirmed = true;
    } catch (...) {
    }
    // The coordinator may be gone, and the selection may have moved on, while the check ran.
    auto self = alive.lock();
    if (!self || organizationGeneration_ != generation || organizationApproval_.get() != model ||
        browser_->gameID().get() != game) {
        co_return;
    }
    if (confirmed) {
        // The state changed during the check but its own delivery has not run yet; that delivery
        // will decide, so nothing is set here.
        if (!(model->state().get() == state)) co_return;
        ready_.assign(true);
        message_.assign(std::nullopt);
        openWhenWanted();
        co_return;
    }
    broker->invalidate();
    handOver(nullptr);
    message_.assign(std::string(notConfirmedText));
}

void QuelvoScoringCoordinator::open(const std::optional<GameSession>& session) {
    select(session);
    // Set after select(), which clears it for a new selection. If access is not ready yet, the
    // page opens later through openWhenWanted().
    wantsOpen_ = true;
    if (ready_.get()) deps_.openPage(*browser_);
}

void QuelvoScoringCoordinator::openRehearsal(std::optional<QuelvoScoringRehearsal> rehearsal) {
    const std::optional<QuelvoScoringRehearsal>& chosen = rehearsal ? rehearsal : rehearsal_;
    if (!chosen) return;
    const auto configured =
        std::find(organizationScopes_.begin(), organizationScopes_.end(), chosen->scope);
    // Only a scope that is also configured is accepted. With organization connections off the list
    // is empty, so no rehearsal opens.
    if (configured == organizationScopes_.end()) return;
    selectOrganization(*configured, chosen->gameID);
    wantsOpen_ = true;
    if (ready_.get()) deps_.openPage(*browser_);
}

}  // namespace quelvo
