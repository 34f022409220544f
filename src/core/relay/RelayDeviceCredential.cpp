/*
 * Builds device credentials from a server URL or from stored JSON, and both ways end in the
 * private constructor, which validates before the object can be used. Writing and reading the
 * stored form mirror each other: they must agree on the member names and on the epoch offset, or
 * saved items stop loading. Text output shows the device ID and hides the token.
 */
#include "relay/RelayDeviceCredential.hpp"

#include <ostream>

#include "base/InternetDate.hpp"
#include "base/OrganizationSecret.hpp"
#include "base/ServiceOrigin.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {

RelayDeviceCredential::RelayDeviceCredential(const Url& server, std::string scopeID, Uuid deviceID,
                                             WallTime expiresAt, Secret token)
    : RelayDeviceCredential(RelayDeviceVault::origin(server), std::move(scopeID), deviceID,
                            expiresAt, std::move(token)) {}

RelayDeviceCredential::RelayDeviceCredential(std::string serverOrigin, std::string scopeID,
                                             Uuid deviceID, WallTime expiresAt, Secret token)
    : serverOrigin_(std::move(serverOrigin)),
      scopeID_(std::move(scopeID)),
      deviceID_(deviceID),
      expiresAt_(expiresAt),
      token_(std::move(token)) {
    validate();
}

// A time point is always finite, so the expiry rule is kept by the stored form's reader.
void RelayDeviceCredential::validate() const {
    // serviceOrigin must give back exactly the stored text, so this refuses both text that is no
    // origin, where the result is empty, and an origin not in normalised form.
    if (!isScoringScopeID(scopeID_) ||
        !validOrganizationSecret(token_.reveal(), relay::deviceTokenPrefix) ||
        serviceOrigin(serverOrigin_) != serverOrigin_) {
        throw RelayDeviceVaultError::invalidCredential();
    }
}

nlohmann::json RelayDeviceCredential::toJson() const {
    // One minute into 2001 is 978307260000 ms since 1970, which is stored as 60.
    const double seconds = millisecondsSince1970(expiresAt_) / 1000 - storedEpochOffsetSeconds;
    return {{"serverOrigin", serverOrigin_},
            {"scopeID", scopeID_},
            {"deviceID", deviceID_.upperText()},
            {"expiresAt", seconds},
            {"token", token_.reveal()}};
}

RelayDeviceCredential RelayDeviceCredential::fromStored(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    std::string origin = object.required<std::string>("serverOrigin");
    std::string scopeID = object.required<std::string>("scopeID");
    const Uuid deviceID = object.required<Uuid>("deviceID");
    const double seconds = object.required<double>("expiresAt");
    Secret token = object.required<Secret>("token");
    // The reverse of toJson: a stored 60 becomes 978307260000 ms. A number that gives no time
    // point breaks a rule, so it is reported as an invalid credential, not as damaged JSON.
    const std::optional<WallTime> expiresAt =
        fromMillisecondsSince1970((seconds + storedEpochOffsetSeconds) * 1000);
    if (!expiresAt) throw RelayDeviceVaultError::invalidCredential();
    // Takes the constructor that does not normalise, so a stored origin in another spelling is
    // refused instead of repaired.
    return RelayDeviceCredential(std::move(origin), std::move(scopeID), deviceID, *expiresAt,
                                 std::move(token));
}

std::string describe(const RelayDeviceCredential& credential) {
    return "RelayDeviceCredential(deviceID: " + credential.deviceID().upperText() +
           ", token: " + std::string(redactedText) + ")";
}

std::ostream& operator<<(std::ostream& out, const RelayDeviceCredential& credential) {
    return out << describe(credential);
}

}  // namespace quelvo
