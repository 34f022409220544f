#pragma once

#include <optional>
#include <string>

#include "base/Url.hpp"
#include "platform/Clock.hpp"
#include "relay/RelayCredentialStorage.hpp"
#include "relay/RelayDeviceCredential.hpp"

namespace quelvo {

// Relay device credentials, one item per server origin and scope, and the origin and digest
// rules of every client that keys or sends the maker's credentials.
class RelayDeviceVault {
  public:
    // `storage` must outlive the vault.
    explicit RelayDeviceVault(const RelayCredentialStorage& storage) : storage_(&storage) {}

    // None when nothing is stored, and when the stored credential expired at or before `now`,
    // which removes it. A damaged item (JsonError), one that breaks a rule or names another
    // origin or scope (invalidCredential) stays where it is.
    std::optional<RelayDeviceCredential> load(const Url& server, const std::string& scopeID,
                                              WallTime now) const;
    // Refuses a credential that expires at or before `now` (invalidCredential), writing nothing.
    void save(const RelayDeviceCredential& credential, WallTime now) const;
    // Forgetting what is not stored succeeds.
    void forget(const Url& server, const std::string& scopeID) const;

    // The service origin of `server` (see serviceOrigin); throws RelayDeviceVaultError
    // (invalidCredential) for a URL that is not a plain https origin.
    static std::string origin(const Url& server);
    static Url originURL(const Url& server) { return *Url::parse(origin(server)); }
    // 64 lower-hex digits of SHA-256 over "origin|scope".
    static std::string key(const std::string& origin, const std::string& scopeID);

  private:
    const RelayCredentialStorage* storage_;
};

}  // namespace quelvo
