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
    gameID_ = gameID;
    invalidate();
}

void QuelvoScoringSessionBroker::invalidate() {
    generation_ = Uuid::random();
    cached_.reset();
}

void QuelvoScoringSessionBroker::current(const Uuid& generation, const Uuid& gameID) const {
    if (generation != generation_ || gameID_ != gameID) throw TaskCancelled();
}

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

void QuelvoScoringSessionBroker::requireApprovalToken(const Secret& token) const {
    const std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval || !(approval->token == token)) refuse(RelayPairingError::unauthorized);
}

bool QuelvoScoringSessionBroker::reusable(const Secret& approvalToken, const Uuid& gameID) const {
    // Not a number is never more than the margin.
    return cached_ && cached_->approvalToken == approvalToken && cached_->lease.gameId == gameID &&
           scoring::secondsLeft(cached_->lease.expiresAt, now_->now()) > scoring::leaseReuseMargin;
}

Task<QuelvoScoringLease> QuelvoScoringSessionBroker::freshLease(Uuid gameID) {
    if (gameID_ != gameID) refuse(RelayPairingError::unauthorized);
    const Uuid generation = generation_;
    const QuelvoDeviceApproval approval = scorekeepingApproval();

    Task<QuelvoScoringHandoff> issued = client_->issue(approval.token, gameID);
    const QuelvoScoringHandoff handoff = co_await std::move(issued);
    current(generation, gameID);
    if (handoff.gameId != gameID ||
        !scoring::validToken(handoff.handoff, scoring::handoffTokenPrefix) ||
        !scoring::expiresWithin(handoff.expiresAt, scoring::handoffLifetime, now_->now())) {
        refuse(RelayPairingError::invalidResponse);
    }

    Task<QuelvoScoringLease> exchanged = client_->exchange(handoff.handoff, gameID);
    QuelvoScoringLease lease = co_await std::move(exchanged);
    current(generation, gameID);
    if (lease.gameId != gameID || !scoring::validToken(lease.token, scoring::leaseTokenPrefix) ||
        !scoring::expiresWithin(lease.expiresAt, scoring::deviceLeaseLifetime, now_->now())) {
        refuse(RelayPairingError::invalidResponse);
    }
    requireApprovalToken(approval.token);
    cached_ = CachedLease{lease, approval.token};
    co_return lease;
}

Task<QuelvoScoringPageSession> QuelvoScoringSessionBroker::pageSession(Uuid gameID) {
    Task<QuelvoScoringLease> fresh = freshLease(gameID);
    co_await std::move(fresh);
    const std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval) refuse(RelayPairingError::unauthorized);
    co_return QuelvoScoringPageSession{gameID, approval->deviceID, std::nullopt};
}

Task<QuelvoScoringResult> QuelvoScoringSessionBroker::execute(QuelvoScoringCommand command) {
    const Uuid generation = generation_;
    const Uuid gameID = command.gameID;
    current(generation, gameID);
    std::optional<QuelvoDeviceApproval> approval = loadApproval();
    if (!approval || !approval->holds(QuelvoDeviceCapability::scorekeeping)) {
        cached_.reset();
        refuse(RelayPairingError::unauthorized);
    }
    const Secret approvalToken = approval->token;

    QuelvoScoringLease lease;
    if (reusable(approvalToken, gameID)) {
        lease = cached_->lease;
    } else {
        Task<QuelvoScoringLease> fresh = freshLease(gameID);
        lease = co_await std::move(fresh);
    }
    current(generation, gameID);
    // Every refusal of the approval from here on also drops the lease it obtained.
    const auto requireSameApproval = [&] {
        const std::optional<QuelvoDeviceApproval> now = loadApproval();
        if (!now || !(now->token == approvalToken)) {
            cached_.reset();
            refuse(RelayPairingError::unauthorized);
        }
    };
    if (!cached_ || !(cached_->approvalToken == approvalToken)) {
        cached_.reset();
        refuse(RelayPairingError::unauthorized);
    }
    requireSameApproval();

    std::optional<QuelvoScoringResult> result;
    try {
        Task<QuelvoScoringResult> sent = client_->execute(lease.token, command);
        result.emplace(co_await std::move(sent));
    } catch (const RelayPairingFailure& failure) {
        if (failure.code() == RelayPairingError::unauthorized) cached_.reset();
        throw;
    }
    current(generation, gameID);
    requireSameApproval();
    result->validate(command);
    co_return std::move(*result);
}

}  // namespace quelvo
