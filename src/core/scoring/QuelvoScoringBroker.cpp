/*
 * Gives routes that do not override snapshot a task that ends in unauthorized, whatever the game.
 */
#include "scoring/QuelvoScoringBroker.hpp"

#include "relay/RelayPairingError.hpp"

namespace quelvo {

Task<QuelvoScoringSnapshot> QuelvoScoringBroker::snapshot(Uuid) {
    std::optional<QuelvoScoringSnapshot> none;
    if (!none) throw RelayPairingFailure(RelayPairingError::unauthorized);
    co_return std::move(*none);
}

}  // namespace quelvo
