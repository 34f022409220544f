#pragma once

#include <optional>
#include <string>

#include "base/Url.hpp"
#include "platform/DefaultsStore.hpp"

namespace quelvo {

// The scope this device was last approved for at one pairing server, in the user's settings.
class RelayPairingPreferences {
  public:
    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin.
    // `defaults` outlives the preferences.
    RelayPairingPreferences(const Url& server, DefaultsStore& defaults);

    // "quelvo.relay.scope.v1." + lower-hex SHA-256 of the normalised origin.
    const std::string& key() const { return key_; }
    // None when nothing is stored or what is stored is no scope identifier.
    std::optional<std::string> scopeID() const;
    // Stores a valid scope; none or an invalid one removes what was stored.
    void remember(const std::optional<std::string>& scopeID) const;

  private:
    DefaultsStore* defaults_;
    std::string key_;
};

}  // namespace quelvo
