/*
 * Supplies failing defaults for the two optional requests, so a service without them need not
 * override either.
 */
#include "organization/QuelvoOrganizationServing.hpp"

#include "relay/RelayPairingError.hpp"

namespace quelvo {

Task<QuelvoOrganizationPending> QuelvoOrganizationServing::upgrade(
    QuelvoOrganizationCredential, std::string, QuelvoOrganizationCapabilities) const {
    // Thrown inside a coroutine, so the failure is delivered through the task.
    throw RelayPairingFailure(RelayPairingError::unavailable);
    // Never reached; it makes this function a task.
    co_return QuelvoOrganizationPending{};
}

Task<void> QuelvoOrganizationServing::acknowledge(QuelvoOrganizationCredential) const {
    throw RelayPairingFailure(RelayPairingError::unavailable);
    co_return;
}

}  // namespace quelvo
