#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "assembly/KeychainRelayPairing.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"

namespace quelvo::testing {

// The application's relay pairing as a build makes it, with the pairing service played by the
// stand-in, a settings file of the test's and the relay credentials under the test's service.
struct StandInRelayPairing {
    explicit StandInRelayPairing(std::string service) : credentials(std::move(service)) {}

    std::unique_ptr<RelayPairingModel> model(const nlohmann::json& info) {
        const InfoDictionary dictionary(info);
        return KeychainRelayPairing::model(
            {main, transport, dictionary, defaults, credentials, clock});
    }
    // A build that switches pairing on with the stand-in as its server.
    nlohmann::json enabled() const {
        return {{"QuelvoRelayPairingEnabled", true},
                {"QuelvoRelayControlOrigin", standIn.origin()}};
    }

    peers::HttpsStandIn standIn;
    peers::TemporaryFolder folder;
    ManualExecutor main;
    ManualWallClock clock{relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    FileDefaultsStore defaults{folder.path() / "settings.json"};
    KeychainRelayCredentialStorage credentials;
};

}  // namespace quelvo::testing
