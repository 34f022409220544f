#include "relay/RelayOperatorConfiguration.hpp"

#include "relay/RelayPairingConfiguration.hpp"
#include "relay/RelayPairingError.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {

namespace {

void require(bool condition) {
    if (!condition) throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
}

}  // namespace

std::optional<RelayOperatorConfiguration> RelayOperatorConfiguration::read(
    const InfoDictionary& info) {
    if (!buildSwitch(info, "QuelvoRelayOperatorTestEnabled").value_or(false)) return std::nullopt;
    require(info.string("CFBundleIdentifier") == relay::pairingTestBundleIdentifier);
    const std::optional<RelayPairingConfiguration> pairing = RelayPairingConfiguration::read(info);
    require(pairing && pairing->server.text() == relay::productionPairingOrigin);
    return RelayOperatorConfiguration{
        RelayContributionConfiguration(pairing->server, std::string(relay::testRelayIngestOrigin)),
        std::string(relay::relayTestScopeID), builtInCode, builtInMaximumSeconds};
}

}  // namespace quelvo
