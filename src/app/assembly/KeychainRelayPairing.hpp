#pragma once

#include <memory>

#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InfoDictionary.hpp"
#include "relay/RelayCredentialStorage.hpp"
#include "relay/RelayPairingModel.hpp"

namespace quelvo {

// The application's one relay pairing model, which the Device Approval window shows: over the
// build's pairing switches, the remembered scope in the user's settings and the relay
// credentials in the secret store.
struct KeychainRelayPairing {
    struct Dependencies {
        Executor& main;
        HttpsTransport& transport;
        const InfoDictionary& info;
        DefaultsStore& defaults;
        const RelayCredentialStorage& credentials;
        const WallClock& now;
    };

    // A build whose pairing settings cannot be used gets a model that shows pairing as
    // unavailable instead of failing. Everything given outlives the model.
    static std::unique_ptr<RelayPairingModel> model(const Dependencies& dependencies);
};

}  // namespace quelvo
