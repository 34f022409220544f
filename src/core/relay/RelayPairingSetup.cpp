/*
 * Reads the configuration, then builds preferences and a client for its server and hands both to a
 * pairing model. The model reports scopes back to the same preferences from which it is first
 * restored.
 */
#include "relay/RelayPairingSetup.hpp"

#include "relay/RelayPairingConfiguration.hpp"
#include "relay/RelayPairingPreferences.hpp"

namespace quelvo {

std::unique_ptr<RelayPairingModel> RelayPairingSetup::makeModel(const InfoDictionary& info,
                                                                DefaultsStore& defaults,
                                                                RelayDeviceVault vault,
                                                                const WallClock& now,
                                                                const ClientFactory& makeClient) {
    const std::optional<RelayPairingConfiguration> configuration =
        RelayPairingConfiguration::read(info);
    if (!configuration) return std::make_unique<RelayPairingModel>(nullptr, vault, now);
    const RelayPairingPreferences preferences(configuration->server, defaults);
    std::unique_ptr<RelayPairingClient> client = makeClient(configuration->server);
    // Compared before the client moves into the model, so a factory that answers with a client for
    // another origin fails here.
    if (RelayDeviceVault::origin(client->server()) !=
        RelayDeviceVault::origin(configuration->server)) {
        throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
    }
    // The callback holds its own copy of the preferences, since the model outlives this function.
    auto model = std::make_unique<RelayPairingModel>(
        std::move(client), vault, now,
        [preferences](std::optional<std::string> scope) { preferences.remember(scope); });
    model->restore(preferences.scopeID());
    return model;
}

}  // namespace quelvo
