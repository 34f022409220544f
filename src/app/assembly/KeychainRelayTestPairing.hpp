#pragma once

#include <memory>

#include "model/RelayTestPairing.hpp"
#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "relay/RelayCredentialStorage.hpp"

namespace quelvo {

// The relay test's pairing over the user's settings, where the pairing model remembers the
// approved scope, and over the relay credentials in the secret store, which the contribution
// client reads for every request.
class KeychainRelayTestPairing final : public RelayTestPairing {
  public:
    struct Dependencies {
        Executor& main;
        HttpsTransport& transport;
        std::shared_ptr<DefaultsStore> defaults;
        std::shared_ptr<const RelayCredentialStorage> credentials;
        std::shared_ptr<const WallClock> now;
    };

    // `main` and `transport` outlive the pairing and every client it makes.
    explicit KeychainRelayTestPairing(Dependencies dependencies) : deps_(std::move(dependencies)) {}

    std::optional<RelayOperatorConfiguration> readConfiguration(
        const InfoDictionary& info) override;
    std::optional<std::string> pairedScope(const Url& server) override;
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration& contribution,
                                                const std::string& scopeID) override;

  private:
    Dependencies deps_;
};

}  // namespace quelvo
