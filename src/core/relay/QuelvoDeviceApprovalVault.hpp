#pragma once

#include <optional>
#include <string>

#include "base/Url.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayCredentialStorage.hpp"

namespace quelvo {

// This computer's device approvals, one item per server origin and scoring scope. A damaged or
// mismatching item is never deleted or rewritten here.
class QuelvoDeviceApprovalVault {
  public:
    // `storage` must outlive the vault.
    explicit QuelvoDeviceApprovalVault(const RelayCredentialStorage& storage)
        : storage_(&storage) {}

    // Validates first; an invalid approval writes nothing.
    void save(const QuelvoDeviceApproval& approval) const;
    // None when nothing is stored. Throws RelayDeviceVaultError (invalidCredential for a server
    // that is not a plain https origin, or a stored approval that breaks a rule or names another
    // origin or scope), the storage's own error, and JsonError for a damaged item.
    std::optional<QuelvoDeviceApproval> load(const Url& server, const std::string& scopeID) const;
    // Forgetting what is not stored succeeds.
    void forget(const Url& server, const std::string& scopeID) const;

    // "quelvo-device-v2-" + the relay vault's key of origin and scope.
    static std::string key(const std::string& origin, const std::string& scopeID);

  private:
    const RelayCredentialStorage* storage_;
};

}  // namespace quelvo
