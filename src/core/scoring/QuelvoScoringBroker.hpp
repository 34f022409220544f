#pragma once

#include <optional>

#include "base/Uuid.hpp"
#include "platform/Task.hpp"
#include "scoring/QuelvoScoringCommand.hpp"
#include "scoring/QuelvoScoringPageSession.hpp"
#include "scoring/QuelvoScoringResult.hpp"
#include "scoring/QuelvoScoringSnapshot.hpp"

namespace quelvo {

// What the scorekeeper page reaches a scoring route through. Lives on the main executor; its
// operations may overlap. Besides success they end in RelayPairingFailure (unauthorized or
// invalidResponse), TaskCancelled when the game changed or the broker was invalidated while
// they waited, or the route's own network errors. A broker outlives the tasks it returns.
class QuelvoScoringBroker {
  public:
    virtual ~QuelvoScoringBroker() = default;

    // The game the page shows, or none; drops whatever was held for the previous page.
    virtual void selectGame(std::optional<Uuid> gameID) = 0;
    // Cuts off everything in flight and drops the cached lease; the game stays.
    virtual void invalidate() = 0;
    virtual Task<QuelvoScoringPageSession> pageSession(Uuid gameID) = 0;
    virtual Task<QuelvoScoringResult> execute(QuelvoScoringCommand command) = 0;
    // Unauthorized unless the route can read snapshots.
    virtual Task<QuelvoScoringSnapshot> snapshot(Uuid gameID);
};

}  // namespace quelvo
