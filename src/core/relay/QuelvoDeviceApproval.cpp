/*
 * Builds, checks, prints and converts device approvals. A new approval goes through make, which
 * normalises the server and validates before returning. One read from JSON is only assembled here,
 * so whoever decodes it must call validate before relying on it. The JSON form contains the real
 * token, whereas the stream form hides it.
 */
#include "relay/QuelvoDeviceApproval.hpp"

#include <algorithm>
#include <ostream>
#include <set>

#include "base/OrganizationSecret.hpp"
#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {

bool isScoringScopeID(std::string_view id) {
    // The empty check is needed because all_of is true for an empty range.
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), text::isAsciiTokenCharacter);
}

void QuelvoDeviceApproval::validate() const {
    // A set drops duplicates, so scorekeeping listed twice gives size 1 against 2 and is refused.
    const bool repeatsNone =
        std::set(capabilities.begin(), capabilities.end()).size() == capabilities.size();
    // The origin must equal its own normal form, so a host with upper-case letters fails here
    // instead of being corrected.
    if (serviceOrigin(serverOrigin) != serverOrigin || !isScoringScopeID(scopeID) ||
        capabilities.empty() || !repeatsNone ||
        !validOrganizationSecret(token.reveal(), relay::deviceTokenPrefix)) {
        throw RelayDeviceVaultError::invalidCredential();
    }
}

QuelvoDeviceApproval QuelvoDeviceApproval::make(const Url& server, std::string scopeID,
                                                Uuid deviceID,
                                                std::vector<QuelvoDeviceCapability> capabilities,
                                                Secret token) {
    // Values follow the order in which the struct declares its fields; reordering the two
    // neighbouring strings there would swap origin and scope without a compile error.
    QuelvoDeviceApproval approval{RelayDeviceVault::origin(server), std::move(scopeID), deviceID,
                                  std::move(capabilities), std::move(token)};
    approval.validate();
    return approval;
}

bool QuelvoDeviceApproval::holds(QuelvoDeviceCapability capability) const {
    return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

nlohmann::json QuelvoDeviceApproval::toJson() const {
    nlohmann::json raw = nlohmann::json::array();
    for (const QuelvoDeviceCapability capability : capabilities)
        raw.push_back(rawValue(capability));
    // Reveals the token, so this value is meant for credential storage and must not be logged. The
    // keys must match those read by decode.
    return {{"serverOrigin", serverOrigin},
            {"scopeID", scopeID},
            {"deviceID", deviceID.upperText()},
            {"capabilities", raw},
            {"token", token.reveal()}};
}

std::ostream& operator<<(std::ostream& out, const QuelvoDeviceApproval& approval) {
    return out << "QuelvoDeviceApproval(deviceID: " << approval.deviceID.upperText()
               << ", token: " << redactedText << ")";
}

QuelvoDeviceApproval JsonDecode<QuelvoDeviceApproval>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::string>("serverOrigin"), object.required<std::string>("scopeID"),
            object.required<Uuid>("deviceID"),
            object.required<std::vector<QuelvoDeviceCapability>>("capabilities"),
            object.required<Secret>("token")};
}

}  // namespace quelvo
