/*
 * Answers the relay test's questions from the build's info and the user's defaults, and makes its
 * contribution client. That client is wrapped in an adapter, which shares ownership of it with
 * whoever else holds it.
 */
#include "assembly/KeychainRelayTestPairing.hpp"

#include "assembly/HTTPSRelayTestClient.hpp"
#include "relay/RelayPairingPreferences.hpp"

namespace quelvo {

std::optional<RelayOperatorConfiguration> KeychainRelayTestPairing::readConfiguration(
    const InfoDictionary& info) {
    return RelayOperatorConfiguration::read(info);
}

std::optional<std::string> KeychainRelayTestPairing::pairedScope(const Url& server) {
    // Preferences are built anew for each call, so nothing of an earlier answer is kept here.
    return RelayPairingPreferences(server, *deps_.defaults).scopeID();
}

std::shared_ptr<RelayTestClient> KeychainRelayTestPairing::makeClient(
    const RelayContributionConfiguration& contribution, const std::string& scopeID) {
    // The client holds the storage and the clock through the publisher, which may outlive this
    // pairing.
    auto client = std::shared_ptr<HTTPSRelayContributionClient>(
        new HTTPSRelayContributionClient(
            contribution, scopeID, RelayDeviceVault(*deps_.credentials),
            HTTPSRelayContributionClient::defaultExchange(deps_.transport, deps_.main), deps_.main,
            *deps_.now),
        [credentials = deps_.credentials, now = deps_.now](HTTPSRelayContributionClient* made) {
            // The client is deleted first; the captured storage and clock are released only with
            // the deleter, so the client's destructor can still use them.
            delete made;
        });
    return std::make_shared<HTTPSRelayTestClient>(std::move(client));
}

}  // namespace quelvo
