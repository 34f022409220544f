/*
 * Passes credential reads, writes and removals to the keychain under the stored service name,
 * turning keychain failures into the vault's storage error.
 */
#include "relay/KeychainRelayCredentialStorage.hpp"

#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

namespace {

// Works for calls with and without a result. Only KeychainError is translated, keeping its code;
// other exceptions pass through unchanged.
template <class Call>
auto asStorageError(Call call) {
    try {
        return call();
    } catch (const KeychainError& error) {
        throw RelayDeviceVaultError::storage(error.code());
    }
}

}  // namespace

std::optional<std::string> KeychainRelayCredentialStorage::read(const std::string& key) const {
    return asStorageError([&] { return keychain_.load(service_, key); });
}

void KeychainRelayCredentialStorage::write(const std::string& key, std::string_view data) const {
    asStorageError([&] { keychain_.save(service_, key, data); });
}

void KeychainRelayCredentialStorage::remove(const std::string& key) const {
    asStorageError([&] { keychain_.remove(service_, key); });
}

}  // namespace quelvo
