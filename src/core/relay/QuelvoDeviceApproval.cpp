#include "relay/QuelvoDeviceApproval.hpp"

#include <algorithm>
#include <ostream>
#include <set>

#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

bool isScoringScopeID(std::string_view id) {
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), text::isAsciiTokenCharacter);
}

void QuelvoDeviceApproval::validate() const {
    const bool repeatsNone =
        std::set(capabilities.begin(), capabilities.end()).size() == capabilities.size();
    if (serviceOrigin(serverOrigin) != serverOrigin || !isScoringScopeID(scopeID) ||
        capabilities.empty() || !repeatsNone || token.empty()) {
        throw RelayDeviceVaultError::invalidCredential();
    }
}

bool QuelvoDeviceApproval::holds(QuelvoDeviceCapability capability) const {
    return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

nlohmann::json QuelvoDeviceApproval::toJson() const {
    nlohmann::json raw = nlohmann::json::array();
    for (const QuelvoDeviceCapability capability : capabilities)
        raw.push_back(rawValue(capability));
    return {{"serverOrigin", serverOrigin},
            {"scopeID", scopeID},
            {"deviceID", deviceID.upperText()},
            {"capabilities", raw},
            {"token", token.reveal()}};
}

std::ostream& operator<<(std::ostream& out, const QuelvoDeviceApproval& approval) {
    return out << "QuelvoDeviceApproval(device: " << approval.deviceID.upperText()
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
