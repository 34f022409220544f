/*
 * Keeps one lease and a random generation id that marks which work is still current. invalidate()
 * replaces the id and clears the lease together, so requireCurrent() throws for work that still
 * carries the old id. reusable() only reads: a lease too close to its expiry stays cached until it
 * is replaced, dropped or invalidated.
 */
#include "scoring/ScoringLeaseCache.hpp"

#include "platform/Outcome.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

void ScoringLeaseCache::selectGame(std::optional<Uuid> gameID) {
    gameID_ = gameID;
    // Selecting the same game again also ends the current generation.
    invalidate();
}

void ScoringLeaseCache::invalidate() {
    generation_ = Uuid::random();
    cached_.reset();
}

void ScoringLeaseCache::requireCurrent(const Uuid& generation, const Uuid& gameID) const {
    // With no game selected, the empty `gameID_` differs from every id, so this throws.
    if (generation != generation_ || gameID_ != gameID) throw TaskCancelled();
}

std::optional<QuelvoScoringLease> ScoringLeaseCache::reusable(const Secret& approvalToken,
                                                              const Uuid& gameID,
                                                              WallTime now) const {
    if (!cached_ || !(cached_->approvalToken == approvalToken) || cached_->lease.gameId != gameID ||
        !(scoring::secondsLeft(cached_->lease.expiresAt, now) > scoring::leaseReuseMargin)) {
        return std::nullopt;
    }
    return cached_->lease;
}

bool ScoringLeaseCache::holdsLeaseOf(const Secret& approvalToken) const {
    return cached_ && cached_->approvalToken == approvalToken;
}

void ScoringLeaseCache::keep(QuelvoScoringLease lease, Secret approvalToken) {
    cached_ = CachedLease{std::move(lease), std::move(approvalToken)};
}

}  // namespace quelvo
