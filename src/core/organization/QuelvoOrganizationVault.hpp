#pragma once

#include <optional>
#include <string>

#include "base/Url.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "relay/RelayCredentialStorage.hpp"

namespace quelvo {

// This device's organization credentials, one item per server origin and organization. Calls
// block on the store: run them off the media queue. A damaged or mismatching item is never
// deleted or rewritten here; it stays until it is forgotten or a new approval replaces it.
class QuelvoOrganizationVault {
  public:
    // `storage` must outlive the vault.
    explicit QuelvoOrganizationVault(const RelayCredentialStorage& storage) : storage_(&storage) {}

    // Validates first; an invalid credential writes nothing.
    void save(const QuelvoOrganizationCredential& credential) const;
    // None when nothing is stored. Throws RelayDeviceVaultError (storage, or invalidCredential
    // for a stored credential that breaks a rule or names another origin or organization) and
    // JsonError for an item that is not a credential.
    std::optional<QuelvoOrganizationCredential> load(
        const Url& server, const QuelvoOrganizationBinding& binding) const;
    // Forgetting what is not stored succeeds; the item is removed without being read.
    void forget(const Url& server, const QuelvoOrganizationBinding& binding) const;

    // "quelvo-organization-v1-" + lower-hex SHA-256 of "origin|kind|resource-id-lower-case".
    static std::string key(const std::string& origin, const QuelvoOrganizationBinding& binding);

  private:
    const RelayCredentialStorage* storage_;
};

}  // namespace quelvo
