/*
 * Stores device approvals as JSON items and checks them on both sides: before writing, and again
 * after reading. Server and scope together form the item's key, so save, load and forget must
 * derive it from the same normalised origin.
 */
#include "relay/QuelvoDeviceApprovalVault.hpp"

#include "base/JsonWriter.hpp"
#include "base/ServiceOrigin.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

namespace {

// Generous for five short fields; a longer item is damaged, not an approval.
constexpr std::size_t maximumItemBytes = 64 * 1024;

}  // namespace

std::string QuelvoDeviceApprovalVault::key(const std::string& origin, const std::string& scopeID) {
    // The prefix keeps this item apart from the one the relay vault's own key names for the same
    // origin and scope.
    return "quelvo-device-v2-" + RelayDeviceVault::key(origin, scopeID);
}

void QuelvoDeviceApprovalVault::save(const QuelvoDeviceApproval& approval) const {
    approval.validate();
    storage_->write(key(approval.serverOrigin, approval.scopeID), writeJson(approval.toJson()));
}

std::optional<QuelvoDeviceApproval> QuelvoDeviceApprovalVault::load(
    const Url& server, const std::string& scopeID) const {
    const std::string origin = RelayDeviceVault::origin(server);
    const std::optional<std::string> item = storage_->read(key(origin, scopeID));
    if (!item) return std::nullopt;
    QuelvoDeviceApproval approval = decodeJson<QuelvoDeviceApproval>(*item, maximumItemBytes);
    // Decoding proves only that the fields are there; the rules for their content are checked
    // here.
    approval.validate();
    // The item must also name the origin and scope it was looked up by, so an approval stored
    // under the wrong key is never used for another server or team.
    if (approval.serverOrigin != origin || approval.scopeID != scopeID) {
        throw RelayDeviceVaultError::invalidCredential();
    }
    return approval;
}

void QuelvoDeviceApprovalVault::forget(const Url& server, const std::string& scopeID) const {
    storage_->remove(key(RelayDeviceVault::origin(server), scopeID));
}

}  // namespace quelvo
