/*
 * Runs scoring requests under the organization credential and keeps the lease they need. Each
 * request notes the generation and credential first, awaits the client, then calls current before
 * it uses the answer, since the selection or credential may change while it is suspended. held_ is
 * the shared state: the selected game, the generation and the cached lease. A game must be
 * selected before requests for it can succeed.
 */
#include "organization/QuelvoOrganizationScoringBroker.hpp"

#include "relay/RelayPairingError.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayPairingError error) {
    throw RelayPairingFailure(error);
}

}  // namespace

QuelvoOrganizationScoringBroker::QuelvoOrganizationScoringBroker(
    const QuelvoOrganizationScoringServing& client, const QuelvoOrganizationVault& vault,
    const WallClock& now)
    : client_(&client), vault_(&vault), now_(&now) {}

void QuelvoOrganizationScoringBroker::selectGame(std::optional<Uuid> gameID) {
    held_.selectGame(gameID);
}

void QuelvoOrganizationScoringBroker::invalidate() {
    held_.invalidate();
}

QuelvoOrganizationCredential QuelvoOrganizationScoringBroker::approval() {
    std::optional<QuelvoOrganizationCredential> credential =
        vault_->load(client_->server(), client_->binding());
    if (!credential || !credential->holds(QuelvoOrganizationCapability::scorekeeping)) {
        held_.drop();
        refuse(RelayPairingError::unauthorized);
    }
    return std::move(*credential);
}

void QuelvoOrganizationScoringBroker::current(const Uuid& generation, const Uuid& gameID,
                                              const Secret& token) {
    // Staleness is checked before the vault is read. Stale work therefore ends here and cannot
    // drop a lease that belongs to a newer selection.
    held_.requireCurrent(generation, gameID);
    if (!(approval().token == token)) {
        held_.drop();
        refuse(RelayPairingError::unauthorized);
    }
}

Task<QuelvoScoringLease> QuelvoOrganizationScoringBroker::freshLease(Uuid gameID) {
    // Refused before anything is dropped, so a request for another game leaves the selected game's
    // lease alone.
    if (held_.gameID() != gameID) refuse(RelayPairingError::unauthorized);
    const Uuid generation = held_.generation();
    const QuelvoOrganizationCredential credential = approval();
    // The old lease goes before the request starts, so a failed request leaves nothing for a later
    // execute to reuse.
    held_.drop();
    Task<QuelvoScoringLease> requested = client_->lease(credential, gameID);
    QuelvoScoringLease lease = co_await std::move(requested);
    current(generation, gameID, credential.token);
    // The lease must name the requested game, have the lease-token form and expire within the
    // permitted lifetime from now. One that fails is never cached.
    if (lease.gameId != gameID || !scoring::validToken(lease.token, scoring::leaseTokenPrefix) ||
        !scoring::expiresWithin(lease.expiresAt, scoring::organizationLeaseLifetime, now_->now())) {
        refuse(RelayPairingError::invalidResponse);
    }
    // The credential's token is kept beside the lease because reusable is asked for a lease by
    // that token.
    held_.keep(lease, credential.token);
    co_return lease;
}

Task<QuelvoScoringPageSession> QuelvoOrganizationScoringBroker::pageSession(Uuid gameID) {
    const Uuid generation = held_.generation();
    const QuelvoOrganizationCredential credential = approval();
    Task<QuelvoScoringLease> fresh = freshLease(gameID);
    co_await std::move(fresh);
    current(generation, gameID, credential.token);
    co_return QuelvoScoringPageSession{gameID, credential.deviceId, true};
}

Task<QuelvoScoringResult> QuelvoOrganizationScoringBroker::execute(QuelvoScoringCommand command) {
    const Uuid generation = held_.generation();
    const Uuid gameID = command.gameID;
    const QuelvoOrganizationCredential credential = approval();
    current(generation, gameID, credential.token);

    // With 12 s left the cached lease is used; with 8 s left a fresh one is fetched first.
    std::optional<QuelvoScoringLease> lease = held_.reusable(credential.token, gameID, now_->now());
    if (!lease) {
        Task<QuelvoScoringLease> fresh = freshLease(gameID);
        lease.emplace(co_await std::move(fresh));
    }
    // Fetching a lease may have suspended, so this repeats the check before the command goes out.
    current(generation, gameID, credential.token);

    std::optional<QuelvoScoringResult> result;
    try {
        Task<QuelvoScoringResult> sent = client_->execute(*lease, command);
        result.emplace(co_await std::move(sent));
        // Failing here discards the answer but does not undo the command, which the service may
        // already have applied.
        current(generation, gameID, credential.token);
        result->validate(command);
    } catch (const RelayPairingFailure& failure) {
        // Dropping the lease makes the next execute fetch a new one. Other failures keep it, and
        // the command is not sent again here.
        if (failure.code() == RelayPairingError::unauthorized) held_.drop();
        throw;
    }
    co_return std::move(*result);
}

Task<QuelvoScoringSnapshot> QuelvoOrganizationScoringBroker::snapshot(Uuid gameID) {
    const Uuid generation = held_.generation();
    const QuelvoOrganizationCredential credential = approval();
    current(generation, gameID, credential.token);
    Task<QuelvoScoringSnapshot> fetched = client_->snapshot(credential, gameID);
    QuelvoScoringSnapshot snapshot = co_await std::move(fetched);
    current(generation, gameID, credential.token);
    if (snapshot.game().id != gameID) refuse(RelayPairingError::invalidResponse);
    co_return snapshot;
}

}  // namespace quelvo
