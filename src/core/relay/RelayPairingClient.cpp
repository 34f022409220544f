#include "relay/RelayPairingClient.hpp"

namespace quelvo {

Task<RelayPairingReply> RelayPairingClient::check(Secret) {
    throw RelayPairingFailure(RelayPairingError::unavailable);
    co_return RelayPairingReply{};
}

}  // namespace quelvo
