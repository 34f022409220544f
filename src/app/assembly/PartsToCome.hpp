#pragma once

#include <string>

#include "engine/AbsentParts.hpp"
#include "model/RelayTestPairing.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

// What the application runs with until the parts they stand for are built, beside the engine's
// own (engine/AbsentParts.hpp): each does nothing and reports nothing.

// No relay pairing: a build that enables the relay test cannot have its configuration checked,
// so it counts as invalid and the test is refused.
class NoRelayPairing final : public RelayTestPairing {
  public:
    std::optional<RelayOperatorConfiguration> readConfiguration(
        const InfoDictionary& info) override {
        if (info.boolean("QuelvoRelayOperatorTestEnabled").value_or(false)) {
            throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
        }
        return std::nullopt;
    }
    std::optional<std::string> pairedScope(const Url&) override { return std::nullopt; }
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration&,
                                                const std::string&) override {
        return nullptr;
    }
};

}  // namespace quelvo
