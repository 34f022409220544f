#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"

namespace quelvo {

// This device's approval for one organization at one server: a bearer token and what it allows.
struct QuelvoOrganizationCredential {
    // Normalised: "https://" + lower-case host (+ ":" + port other than 443).
    std::string serverOrigin;
    QuelvoOrganizationBinding binding;
    Uuid deviceId;
    // In the order the service granted them.
    std::vector<QuelvoOrganizationCapability> capabilities;
    Secret token;

    // Normalises `server` and validates the result; throws RelayDeviceVaultError
    // (invalidCredential) when the server is not a plain https origin or a rule fails.
    static QuelvoOrganizationCredential make(const Url& server, QuelvoOrganizationBinding binding,
                                             Uuid deviceId,
                                             std::vector<QuelvoOrganizationCapability> capabilities,
                                             Secret token);

    // The origin is already normalised, the token has the device-token form, and the
    // capabilities are not empty and never repeat. Throws RelayDeviceVaultError otherwise.
    void validate() const;

    bool holds(QuelvoOrganizationCapability capability) const;

    // All five keys; "deviceId" in upper case, "resourceId" in lower case.
    nlohmann::json toJson() const;
};

// "QuelvoOrganizationCredential(device: <DEVICE-ID>, token: [redacted])".
std::string describe(const QuelvoOrganizationCredential& credential);
std::ostream& operator<<(std::ostream& out, const QuelvoOrganizationCredential& credential);

// Types only; the rules are the validator's.
template <>
struct JsonDecode<QuelvoOrganizationCredential> {
    static QuelvoOrganizationCredential decode(const JsonNode& node);
};

}  // namespace quelvo
