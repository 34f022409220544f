#pragma once

#include <optional>

#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "scoring/QuelvoScoringLease.hpp"

namespace quelvo {

// What a scoring broker holds for the page it serves: the selected game, the generation its work
// belongs to, and the last lease with the token of the approval that obtained it.
class ScoringLeaseCache {
  public:
    // Selects the game (or none) and starts a new generation, as `invalidate` does.
    void selectGame(std::optional<Uuid> gameID);
    // A new generation, and no lease; the game stays.
    void invalidate();

    const std::optional<Uuid>& gameID() const { return gameID_; }
    const Uuid& generation() const { return generation_; }
    // TaskCancelled unless `generation` is still current and `gameID` still selected.
    void requireCurrent(const Uuid& generation, const Uuid& gameID) const;

    // The cached lease when it was obtained with `approvalToken`, is for `gameID` and has
    // strictly more than 10 s left at `now` (a time left that is not a number never has).
    std::optional<QuelvoScoringLease> reusable(const Secret& approvalToken, const Uuid& gameID,
                                               WallTime now) const;
    // Whether the cached lease, if any, was obtained with `approvalToken`.
    bool holdsLeaseOf(const Secret& approvalToken) const;
    void keep(QuelvoScoringLease lease, Secret approvalToken);
    void drop() { cached_.reset(); }

  private:
    struct CachedLease {
        QuelvoScoringLease lease;
        Secret approvalToken;
    };

    std::optional<Uuid> gameID_;
    Uuid generation_ = Uuid::random();
    std::optional<CachedLease> cached_;
};

}  // namespace quelvo
