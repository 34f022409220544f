#pragma once

#include <string>

#include "cameras/CameraPairingVault.hpp"
#include "cameras/LocalCameraApproval.hpp"
#include "model/NearbyCameraPairing.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/IoThreads.hpp"
#include "platform/Keychain.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The pairing of nearby phone cameras as the application runs it: the network thread of its
// connections, the camera pairing vault in the secret store, the build's key-derivation label
// and this computer's name. It outlives every pairing attempt.
class LocalCameraPairing {
  public:
    struct Dependencies {
        Executor& main;
        WorkerPool& pool;  // where the vault blocks on the secret store
        const InfoDictionary& info;
        std::string computerName;
        std::string vaultService = CameraPairingVault::defaultService;
    };

    explicit LocalCameraPairing(Dependencies dependencies);

    // The nearby cameras sheet's pairing call. Without a usable key label in the build every
    // attempt fails as unverifiable.
    NearbyCameraPairing::Connect connect() const;

  private:
    IoThreads network_{"quelvo.pairing", 1};
    Keychain keychain_;
    CameraPairingVault vault_;
    LocalCameraApproval::Environment environment_;
};

}  // namespace quelvo
