#pragma once

// The standard library before asio, as in TcpConnection.hpp.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include <asio/io_context.hpp>

#include "cameras/CameraPairingVault.hpp"
#include "cameras/LocalCameraEndpoint.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// Pairs one phone camera found on the local network: runs the pairing exchange over TCP, shows
// the six-digit code, and turns the phone's sealed grant into an endpoint. For a phone that is
// not trusted yet the operator confirms on this computer that both codes match before the
// signed request is sent, so a device that merely answers at the address cannot become a camera.
class LocalCameraApproval {
  public:
    static constexpr std::chrono::seconds timeLimit{85};
    static constexpr const char* trustedListFull =
        "This phone could not be remembered: 32 phones are remembered already. Forget cameras to "
        "remember it.";

    struct Environment {
        Executor& main;  // where the approval runs and its time limit is kept
        asio::io_context& network;
        WorkerPool& pool;  // the secret store blocks
        const CameraPairingVault& vault;
        // The key-derivation label shared with the phone application (Info.json).
        std::string keyLabel;
        // This computer's name as the system reports it; the phone gets it cleaned of control
        // and format characters and cut to 60 characters, or the fallback when none is left.
        std::string computerName;
    };

    struct Approved {
        LocalCameraEndpoint endpoint;
        // The phone asked to be remembered, but the trusted list is full.
        bool notRemembered = false;
    };

    // The code and whether the phone is trusted. For a phone that is not, the pairing goes on
    // only once `confirm(true)` says the operator saw the same code on both screens.
    using Verification =
        std::function<void(std::string code, bool trusted, std::function<void(bool)> confirm)>;

    // The build's key-derivation label ("QuelvoCameraPairingKeyLabel"): 27 printable ASCII
    // characters, or none, and then no pairing can succeed.
    static std::optional<std::string> keyLabel(const InfoDictionary& info);

    // Runs on the awaiting task's executor. `stop` closes the connection at once; the time limit
    // also ends a wait for the operator's answer.
    static Task<Approved> connect(Environment environment, std::string id, std::string name,
                                  std::string host, std::int64_t port, Verification verification,
                                  std::stop_token stop);
};

}  // namespace quelvo
