#include "relay/RelayPairingPreferences.hpp"

#include "base/Sha256.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayDeviceVault.hpp"

namespace quelvo {

RelayPairingPreferences::RelayPairingPreferences(const Url& server, DefaultsStore& defaults)
    : defaults_(&defaults),
      key_("quelvo.relay.scope.v1." + sha256Hex(RelayDeviceVault::origin(server))) {}

std::optional<std::string> RelayPairingPreferences::scopeID() const {
    std::optional<std::string> stored = defaults_->stringValue(key_);
    if (!stored || !isScoringScopeID(*stored)) return std::nullopt;
    return stored;
}

void RelayPairingPreferences::remember(const std::optional<std::string>& scopeID) const {
    if (scopeID && isScoringScopeID(*scopeID)) {
        defaults_->setString(key_, *scopeID);
    } else {
        defaults_->remove(key_);
    }
}

}  // namespace quelvo
