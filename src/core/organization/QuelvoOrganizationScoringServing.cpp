#include "organization/QuelvoOrganizationScoringServing.hpp"

#include <string>

#include "relay/RelayPairingError.hpp"

namespace quelvo {

Task<QuelvoScoringSnapshot> QuelvoOrganizationScoringServing::snapshot(QuelvoOrganizationCredential,
                                                                       Uuid gameID) const {
    throw RelayPairingFailure(RelayPairingError::unauthorized);
    // Never reached; it makes this function a task.
    co_return QuelvoScoringSnapshot(std::string(), gameID);
}

}  // namespace quelvo
