#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Url.hpp"
#include "model/RelayTestClient.hpp"
#include "platform/InfoDictionary.hpp"
#include "relay/RelayOperatorConfiguration.hpp"

namespace quelvo {

// What the cloud relay test asks of relay and device pairing: the build's test configuration,
// the scope this device was approved for at a server, and a contribution client over the
// device's credentials.
class RelayTestPairing {
  public:
    virtual ~RelayTestPairing() = default;
    // None unless the build enables the relay test; throws RelayPairingSetupFailure when it
    // does but its configuration cannot be used.
    virtual std::optional<RelayOperatorConfiguration> readConfiguration(
        const InfoDictionary& info) = 0;
    // The remembered pairing scope of the server; throws when the address cannot be used.
    virtual std::optional<std::string> pairedScope(const Url& server) = 0;
    virtual std::shared_ptr<RelayTestClient> makeClient(
        const RelayContributionConfiguration& contribution, const std::string& scopeID) = 0;
};

}  // namespace quelvo
