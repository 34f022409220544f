#pragma once

#include <string>

#include "platform/Keychain.hpp"
#include "relay/RelayCredentialStorage.hpp"

namespace quelvo {

// Credential items in the keychain under one service name, the key as account. A locked or
// unreachable keychain is RelayDeviceVaultError::storage, never "no item".
class KeychainRelayCredentialStorage final : public RelayCredentialStorage {
  public:
    // The service name of relay device credentials, which organization credentials share.
    static constexpr const char* defaultService = "org.zorvanta.Quelvo.relay-device.v1";

    explicit KeychainRelayCredentialStorage(std::string service = defaultService,
                                            Keychain keychain = Keychain())
        : service_(std::move(service)), keychain_(keychain) {}

    // The storage every organization vault is built on.
    static KeychainRelayCredentialStorage organization() {
        return KeychainRelayCredentialStorage();
    }

    std::optional<std::string> read(const std::string& key) const override;
    void write(const std::string& key, std::string_view data) const override;
    void remove(const std::string& key) const override;

  private:
    std::string service_;
    Keychain keychain_;
};

}  // namespace quelvo
