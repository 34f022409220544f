#pragma once

#include <optional>
#include <stdexcept>

#include "platform/Keychain.hpp"

namespace quelvo {

// A device credential that cannot be used or stored: `storage` when the keychain failed (with
// its reason), `invalidCredential` when a credential or its server breaks a rule.
class RelayDeviceVaultError : public std::runtime_error {
  public:
    enum class Kind { storage, invalidCredential };

    static RelayDeviceVaultError invalidCredential();
    static RelayDeviceVaultError storage(KeychainErrorCode reason);

    Kind kind() const { return kind_; }
    // Only for `storage`.
    std::optional<KeychainErrorCode> storageReason() const { return reason_; }

  private:
    RelayDeviceVaultError(Kind kind, std::optional<KeychainErrorCode> reason);

    Kind kind_;
    std::optional<KeychainErrorCode> reason_;
};

}  // namespace quelvo
