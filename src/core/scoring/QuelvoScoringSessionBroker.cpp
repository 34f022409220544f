/*
 * Turns a stored device approval into a short-lived lease and runs scoring commands under it. A
 * game must be selected first; a lease then comes from the cache or from two service calls, issue
 * and exchange. Each wait on the service may outlast the selection or the approval, so both are
 * checked again before an answer is used. The cache holds the selected game, the generation and
 * the lease, and is the only state that changes between calls.
 */
#include "scoring/QuelvoScoringSessionBroker.hpp"

#include "relay/RelayPairingError.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayPairingError error) {
    throw RelayPairingFailure(error);
}

}  // namespace

QuelvoScoringSessionBroker::QuelvoScoringSessionBroker(const QuelvoScoringSessionClient& client,
                                                       std::string scopeID,
                                                       const QuelvoDeviceApprovalVault& vault,
                                                       const WallClock& now)
    : client_(&client), scopeID_(std::move(scopeID)), vault_(&vault), now_(&now) {}

void QuelvoScoringSessionBroker::selectGame(std::optional<Uuid> gameID) {
    held_.selectGame(gameID);
}

void QuelvoScoringSessionBroker::invalidate() {
    held_.invalidate();
}

// The vault is read anew on each call, so a removed or replaced approval is noticed at the next
// check.
std::optional<QuelvoDeviceApproval> QuelvoScoringSessionBroker::loadApproval() const {
    return vault_->load(client_->server(), scopeID_);
}

QuelvoDeviceApproval QuelvoScoringSessionBroker::scorekeepingApproval() const {
    std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval || !approval->holds(QuelvoDeviceCapability::scorekeeping)) {
        refuse(RelayPairingError::unauthorized);
    }
    return std::move(*approval);
}

// Comparing tokens also catches an approval that was replaced by a new one while a request was
// under way; its mere presence would not show that.
void QuelvoScoringSessionBroker::requireApprovalToken(const Secret& token) const {
    const std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval || !(approval->token == token)) refuse(RelayPairingError::unauthorized);
}

// Obtains a lease without looking at the cached one, and caches the new lease only after every
// check has passed. A failure at an earlier step stores nothing.
Task<QuelvoScoringLease> QuelvoScoringSessionBroker::freshLease(Uuid gameID) {
    if (held_.gameID() != gameID) refuse(RelayPairingError::unauthorized);
    // Taken before the first wait: a generation read afterwards would match itself and hide a
    // change made in between.
    const Uuid generation = held_.generation();
    const QuelvoDeviceApproval approval = scorekeepingApproval();

    Task<QuelvoScoringHandoff> issued = client_->issue(approval.token, gameID);
    const QuelvoScoringHandoff handoff = co_await std::move(issued);
    held_.requireCurrent(generation, gameID);
    // The handoff must name the requested game, have the expected form and expire within its
    // allowed lifetime before it is sent back in exchange for a lease.
    if (handoff.gameId != gameID ||
        !scoring::validToken(handoff.handoff, scoring::handoffTokenPrefix) ||
        !scoring::expiresWithin(handoff.expiresAt, scoring::handoffLifetime, now_->now())) {
        refuse(RelayPairingError::invalidResponse);
    }

    Task<QuelvoScoringLease> exchanged = client_->exchange(handoff.handoff, gameID);
    QuelvoScoringLease lease = co_await std::move(exchanged);
    held_.requireCurrent(generation, gameID);
    if (lease.gameId != gameID || !scoring::validToken(lease.token, scoring::leaseTokenPrefix) ||
        !scoring::expiresWithin(lease.expiresAt, scoring::deviceLeaseLifetime, now_->now())) {
        refuse(RelayPairingError::invalidResponse);
    }
    // The approval may have changed during the two calls, and a lease must not be cached under a
    // token that is no longer stored.
    requireApprovalToken(approval.token);
    held_.keep(lease, approval.token);
    co_return lease;
}

// The lease itself is not used here: obtaining it proves that the service accepts this device for
// the game. The approval is read again afterwards for its device ID.
Task<QuelvoScoringPageSession> QuelvoScoringSessionBroker::pageSession(Uuid gameID) {
    Task<QuelvoScoringLease> fresh = freshLease(gameID);
    co_await std::move(fresh);
    const std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval) refuse(RelayPairingError::unauthorized);
    co_return QuelvoScoringPageSession{gameID, approval->deviceID, std::nullopt};
}

Task<QuelvoScoringResult> QuelvoScoringSessionBroker::execute(QuelvoScoringCommand command) {
    // The generation was read a moment ago, so this first check is about the command's game; the
    // later checks with the same value detect changes during the waits.
    const Uuid generation = held_.generation();
    const Uuid gameID = command.gameID;
    held_.requireCurrent(generation, gameID);
    std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval || !approval->holds(QuelvoDeviceCapability::scorekeeping)) {
        // A lease obtained under an approval that is gone or no longer grants scorekeeping must
        // not stay available for later commands.
        held_.drop();
        refuse(RelayPairingError::unauthorized);
    }
    const Secret approvalToken = approval->token;

    std::optional<QuelvoScoringLease> lease = held_.reusable(approvalToken, gameID, now_->now());
    if (!lease) {
        Task<QuelvoScoringLease> fresh = freshLease(gameID);
        lease.emplace(co_await std::move(fresh));
    }
    // Needed on both paths, since `freshLease` may have suspended and the selection may have moved
    // on before this call resumed.
    held_.requireCurrent(generation, gameID);
    // Every refusal of the approval from here on also drops the lease it obtained.
    const auto requireSameApproval = [&] {
        const std::optional<QuelvoDeviceApproval> now = loadApproval();
        if (!now || !(now->token == approvalToken)) {
            held_.drop();
            refuse(RelayPairingError::unauthorized);
        }
    };
    // `lease` is a local copy, so the cache is asked as well whether it still holds a lease under
    // this token.
    if (!held_.holdsLeaseOf(approvalToken)) {
        held_.drop();
        refuse(RelayPairingError::unauthorized);
    }
    requireSameApproval();

    std::optional<QuelvoScoringResult> result;
    try {
        Task<QuelvoScoringResult> sent = client_->execute(lease->token, command);
        result.emplace(co_await std::move(sent));
    } catch (const RelayPairingFailure& failure) {
        // A lease the service rejects is dropped, so the next command fetches another. The command
        // is not repeated here; the failure goes on to the caller, and other failures leave the
        // lease cached.
        if (failure.code() == RelayPairingError::unauthorized) held_.drop();
        throw;
    }
    held_.requireCurrent(generation, gameID);
    requireSameApproval();
    // The command was passed on as a copy, so its request ID and action are still here to compare
    // with the answer.
    result->validate(command);
    co_return std::move(*result);
}

}  // namespace quelvo
