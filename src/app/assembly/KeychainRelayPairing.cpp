/*
 * Assembles the pairing model from the build's info, the stored defaults and a vault over the
 * credentials, with a callback that makes an HTTPS client for a given server.
 */
#include "assembly/KeychainRelayPairing.hpp"

#include "relay/HTTPSRelayPairingClient.hpp"
#include "relay/RelayPairingSetup.hpp"

namespace quelvo {

std::unique_ptr<RelayPairingModel> KeychainRelayPairing::model(const Dependencies& dependencies) {
    const RelayDeviceVault vault(dependencies.credentials);
    auto client = [&dependencies](const Url& server) -> std::unique_ptr<RelayPairingClient> {
        return std::make_unique<HTTPSRelayPairingClient>(
            server,
            RelayPairingExchange::defaultExchange(dependencies.transport, dependencies.main));
    };
    try {
        return RelayPairingSetup::makeModel(dependencies.info, dependencies.defaults, vault,
                                            dependencies.now, client);
    } catch (const std::exception&) {
        // Any standard exception from the setup ends here, and the model is made with no client;
        // other exception types pass through to the caller.
        return std::make_unique<RelayPairingModel>(nullptr, vault, dependencies.now);
    }
}

}  // namespace quelvo
