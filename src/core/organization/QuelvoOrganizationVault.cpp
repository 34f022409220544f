/*
 * Stores credentials as JSON text under a key derived from server origin and binding. save, load
 * and forget build the key the same way, so they meet at the same item.
 */
#include "organization/QuelvoOrganizationVault.hpp"

#include "base/JsonWriter.hpp"
#include "base/ServiceOrigin.hpp"
#include "base/Sha256.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

namespace {

// Generous for five short fields; a longer item is damaged, not a credential.
constexpr std::size_t maximumItemBytes = 64 * 1024;

}  // namespace

std::string QuelvoOrganizationVault::key(const std::string& origin,
                                         const QuelvoOrganizationBinding& binding) {
    // Changing the prefix, separators or letter case would make items already stored unreachable.
    return "quelvo-organization-v1-" +
           sha256Hex(origin + "|" + std::string(rawValue(binding.kind)) + "|" +
                     binding.resourceId.lowerText());
}

void QuelvoOrganizationVault::save(const QuelvoOrganizationCredential& credential) const {
    // The key is built from serverOrigin, so an origin that was not normalised would be stored
    // where load never looks.
    credential.validate();
    storage_->write(key(credential.serverOrigin, credential.binding),
                    writeJson(credential.toJson()));
}

std::optional<QuelvoOrganizationCredential> QuelvoOrganizationVault::load(
    const Url& server, const QuelvoOrganizationBinding& binding) const {
    const std::string origin = RelayDeviceVault::origin(server);
    const std::optional<std::string> item = storage_->read(key(origin, binding));
    if (!item) return std::nullopt;
    QuelvoOrganizationCredential credential =
        decodeJson<QuelvoOrganizationCredential>(*item, maximumItemBytes);
    // Decoding checked only types, so the rules are applied before the credential is used.
    credential.validate();
    // The item must itself name what was asked for; one copied under another key is refused.
    if (credential.serverOrigin != origin || credential.binding != binding) {
        throw RelayDeviceVaultError::invalidCredential();
    }
    return credential;
}

void QuelvoOrganizationVault::forget(const Url& server,
                                     const QuelvoOrganizationBinding& binding) const {
    storage_->remove(key(RelayDeviceVault::origin(server), binding));
}

}  // namespace quelvo
