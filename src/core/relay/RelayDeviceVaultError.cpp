/*
 * Builds the vault's exceptions through two factories, so that a keychain reason goes only with
 * the storage kind.
 */
#include "relay/RelayDeviceVaultError.hpp"

#include "base/LinuxPlaces.hpp"

namespace quelvo {

namespace {

// Any kind other than `storage` gets the credential sentence.
std::string textFor(RelayDeviceVaultError::Kind kind) {
    return kind == RelayDeviceVaultError::Kind::storage
               ? linuxPlaces::keyringAtStart + " could not store or read the device credential."
               : "The device credential or its server is not valid.";
}

}  // namespace

// The message is fixed from the kind alone; the keychain reason is reachable only through
// storageReason().
RelayDeviceVaultError::RelayDeviceVaultError(Kind kind, std::optional<KeychainErrorCode> reason)
    : std::runtime_error(textFor(kind)), kind_(kind), reason_(reason) {}

RelayDeviceVaultError RelayDeviceVaultError::invalidCredential() {
    return RelayDeviceVaultError(Kind::invalidCredential, std::nullopt);
}

RelayDeviceVaultError RelayDeviceVaultError::storage(KeychainErrorCode reason) {
    return RelayDeviceVaultError(Kind::storage, reason);
}

}  // namespace quelvo
