#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/Ed25519.hpp"
#include "base/JsonReader.hpp"
#include "platform/Keychain.hpp"

namespace quelvo {

// This computer's camera pairing identity and its trusted phones, in the secret store. Nothing
// is kept in memory: every call reads the store afresh and blocks on it, so it runs off the main
// loop. It has no lock: one caller at a time.
class CameraPairingVault {
  public:
    static constexpr const char* defaultService = "org.zorvanta.Quelvo.local-camera.v2";
    static constexpr std::size_t maximumPeers = 32;

    struct Peer {
        Bytes key;  // the phone's Ed25519 identity public key
        std::string name;

        // CameraPairing::fingerprint of the key.
        std::string id() const;
        bool operator==(const Peer&) const = default;
    };

    explicit CameraPairingVault(const Keychain& keychain, std::string service = defaultService)
        : keychain_(keychain), service_(std::move(service)) {}

    // Made and stored on first use. A stored item that is no key throws the key-format failure
    // and stays as it is.
    Ed25519PrivateKey identity() const;
    std::vector<Peer> peers() const;
    bool isTrusted(ByteView key) const;
    // Adds the phone at the end of the list (or moves it there with its new name). False, with
    // nothing written, when the list already holds the maximum of other phones.
    bool remember(ByteView key, std::string_view name) const;
    void forgetAll() const;

  private:
    std::optional<std::string> read(const std::string& account) const;
    void write(const std::string& account, std::string_view data) const;

    const Keychain& keychain_;
    std::string service_;
};

nlohmann::json toJson(const CameraPairingVault::Peer& peer);

template <>
struct JsonDecode<CameraPairingVault::Peer> {
    static CameraPairingVault::Peer decode(const JsonNode& node);
};

}  // namespace quelvo
