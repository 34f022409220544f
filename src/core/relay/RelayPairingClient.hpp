#pragma once

#include <string>

#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "platform/Task.hpp"
#include "relay/RelayPairingError.hpp"
#include "relay/RelayPairingRecords.hpp"

namespace quelvo {

// The version 1 pairing service as the relay pairing model reaches it, on the main executor.
class RelayPairingClient {
  public:
    virtual ~RelayPairingClient() = default;

    // The normalised origin, under which the credential is kept.
    virtual const Url& server() const = 0;
    // Asks for an approval code for this device under `name`.
    virtual Task<RelayPairingRequest> begin(std::string name) = 0;
    // Asks whether the code was approved and, if so, collects the credential.
    virtual Task<RelayPairingReply> claim(Secret ticket) = 0;
    // Asks whether a saved device token is still valid; a client without this check answers
    // that the service is unavailable.
    virtual Task<RelayPairingReply> check(Secret token);
};

}  // namespace quelvo
