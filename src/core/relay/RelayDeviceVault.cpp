/*
 * Keeps credentials as JSON items under a digest of server origin and scope. Loading, saving and
 * forgetting must arrive at the same key, which works because URLs are normalised first and a
 * credential already holds its origin in that form. The caller supplies the time used to judge
 * expiry.
 */
#include "relay/RelayDeviceVault.hpp"

#include "base/JsonWriter.hpp"
#include "base/ServiceOrigin.hpp"
#include "base/Sha256.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

namespace {

// Generous for five short fields; a longer item is damaged, not a credential.
constexpr std::size_t maximumItemBytes = 64 * 1024;

}  // namespace

std::string RelayDeviceVault::origin(const Url& server) {
    const std::optional<std::string> origin = serviceOrigin(server);
    if (!origin) throw RelayDeviceVaultError::invalidCredential();
    return *origin;
}

std::string RelayDeviceVault::key(const std::string& origin, const std::string& scopeID) {
    return sha256Hex(origin + "|" + scopeID);
}

std::optional<RelayDeviceCredential> RelayDeviceVault::load(const Url& server,
                                                            const std::string& scopeID,
                                                            WallTime now) const {
    const std::string serverOrigin = origin(server);
    const std::string itemKey = key(serverOrigin, scopeID);
    const std::optional<std::string> item = storage_->read(itemKey);
    if (!item) return std::nullopt;
    RelayDeviceCredential credential =
        RelayDeviceCredential::fromStored(parseJson(*item, maximumItemBytes));
    // Compared before expiry, so an item naming another origin or scope is kept even when it has
    // expired.
    if (credential.serverOrigin() != serverOrigin || credential.scopeID() != scopeID) {
        throw RelayDeviceVaultError::invalidCredential();
    }
    // A credential expiring exactly at `now` counts as expired, the same limit save() applies.
    if (credential.expiresAt() <= now) {
        storage_->remove(itemKey);
        return std::nullopt;
    }
    return credential;
}

void RelayDeviceVault::save(const RelayDeviceCredential& credential, WallTime now) const {
    if (credential.expiresAt() <= now) throw RelayDeviceVaultError::invalidCredential();
    storage_->write(key(credential.serverOrigin(), credential.scopeID()),
                    writeJson(credential.toJson()));
}

void RelayDeviceVault::forget(const Url& server, const std::string& scopeID) const {
    storage_->remove(key(origin(server), scopeID));
}

}  // namespace quelvo
