#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"

namespace quelvo::testing {

inline const Uuid schoolResource = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
inline const Uuid deviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
// 43 characters of the token alphabet.
inline const std::string tokenBody = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
inline const std::string deviceToken = std::string(organization::deviceTokenPrefix) + tokenBody;

inline QuelvoOrganizationBinding schoolBinding() {
    return {QuelvoOrganizationBinding::Kind::schools, schoolResource};
}

// A valid credential as the approval exchange would make it.
inline QuelvoOrganizationCredential credentialFor(
    const std::string& server, QuelvoOrganizationBinding binding = schoolBinding(),
    std::vector<QuelvoOrganizationCapability> capabilities = {
        QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping}) {
    return QuelvoOrganizationCredential::make(*Url::parse(server), binding, deviceID,
                                              std::move(capabilities), Secret(deviceToken));
}

// The organization service's answer to a status check that finds the approval connected to
// "North High" with `capabilities`.
inline nlohmann::json connectedStatusReply(const Uuid& device,
                                           const QuelvoOrganizationBinding& binding,
                                           const std::vector<std::string>& capabilities) {
    return {{"deviceId", device.upperText()},
            {"binding", toJson(binding)},
            {"capabilities", capabilities},
            {"organization", "North High"}};
}

}  // namespace quelvo::testing
