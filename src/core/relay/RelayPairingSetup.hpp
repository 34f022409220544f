#pragma once

#include <functional>
#include <memory>

#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayPairingClient.hpp"
#include "relay/RelayPairingModel.hpp"

namespace quelvo {

// Builds the application's one relay pairing model from the build's switches.
struct RelayPairingSetup {
    using ClientFactory = std::function<std::unique_ptr<RelayPairingClient>(const Url& server)>;

    // Without pairing switched on, a model without client. Otherwise a model over the client
    // `makeClient` gives for the configured server, which has restored the remembered scope's
    // approval and remembers the scope of every later one. Throws RelayPairingSetupFailure for a
    // configuration that cannot be used or a client of another origin, and what making the
    // client throws. `defaults`, `now` and the vault's storage outlive the model.
    static std::unique_ptr<RelayPairingModel> makeModel(const InfoDictionary& info,
                                                        DefaultsStore& defaults,
                                                        RelayDeviceVault vault,
                                                        const WallClock& now,
                                                        const ClientFactory& makeClient);
};

}  // namespace quelvo
