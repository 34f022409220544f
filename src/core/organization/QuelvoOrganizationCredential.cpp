/*
 * Builds, checks, prints and converts one organization credential. make turns a server URL into a
 * normalised origin and runs validate before it hands the value out. decode looks at types alone,
 * so code that reads a credential from JSON has to call validate itself, as the vault's load does.
 * toJson writes the token in clear, while describe and the stream operator put fixed redacted text
 * in its place.
 */
#include "organization/QuelvoOrganizationCredential.hpp"

#include <algorithm>
#include <ostream>

#include "base/OrganizationSecret.hpp"
#include "base/ServiceOrigin.hpp"
#include "organization/OrganizationSettings.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

QuelvoOrganizationCredential QuelvoOrganizationCredential::make(
    const Url& server, QuelvoOrganizationBinding binding, Uuid deviceId,
    std::vector<QuelvoOrganizationCapability> capabilities, Secret token) {
    const std::optional<std::string> origin = serviceOrigin(server);
    if (!origin) throw RelayDeviceVaultError::invalidCredential();
    QuelvoOrganizationCredential credential{*origin, binding, deviceId, std::move(capabilities),
                                            std::move(token)};
    credential.validate();
    return credential;
}

void QuelvoOrganizationCredential::validate() const {
    // Normalising a normalised origin gives the same text, so this comparison refuses an origin
    // with, say, an upper-case host. An origin that cannot be normalised gives an empty optional,
    // which equals no string and is refused too.
    if (serviceOrigin(serverOrigin) != serverOrigin ||
        !validOrganizationSecret(token.reveal(), organization::deviceTokenPrefix) ||
        capabilities.empty() || !repeatsNoCapability(capabilities)) {
        throw RelayDeviceVaultError::invalidCredential();
    }
}

bool QuelvoOrganizationCredential::holds(QuelvoOrganizationCapability capability) const {
    return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

nlohmann::json QuelvoOrganizationCredential::toJson() const {
    nlohmann::json granted = nlohmann::json::array();
    for (const QuelvoOrganizationCapability capability : capabilities) {
        granted.push_back(rawValue(capability));
    }
    // The result holds the bearer token in clear, so handle it as a secret. The call for the
    // binding needs its namespace because the member toJson would otherwise hide the free
    // function.
    return {{"serverOrigin", serverOrigin},
            {"binding", quelvo::toJson(binding)},
            {"deviceId", deviceId.upperText()},
            {"capabilities", std::move(granted)},
            {"token", token.reveal()}};
}

std::string describe(const QuelvoOrganizationCredential& credential) {
    return "QuelvoOrganizationCredential(device: " + credential.deviceId.upperText() +
           ", token: " + std::string(redactedText) + ")";
}

std::ostream& operator<<(std::ostream& out, const QuelvoOrganizationCredential& credential) {
    return out << describe(credential);
}

QuelvoOrganizationCredential JsonDecode<QuelvoOrganizationCredential>::decode(
    const JsonNode& node) {
    const JsonObjectReader object = node.object();
    // The values fill the struct by position, so their order must follow the field declarations.
    return {object.required<std::string>("serverOrigin"),
            object.required<QuelvoOrganizationBinding>("binding"),
            object.required<Uuid>("deviceId"),
            object.required<std::vector<QuelvoOrganizationCapability>>("capabilities"),
            object.required<Secret>("token")};
}

}  // namespace quelvo
