#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/EnumTable.hpp"
#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// What a device approval lets this computer do.
enum class QuelvoDeviceCapability { broadcast, scorekeeping };

struct QuelvoDeviceCapabilityRow {
    QuelvoDeviceCapability value;
    std::string_view raw;
};

template <>
struct EnumRows<QuelvoDeviceCapability> {
    static constexpr EnumTable table{std::array<QuelvoDeviceCapabilityRow, 2>{{
        {QuelvoDeviceCapability::broadcast, "broadcast"},
        {QuelvoDeviceCapability::scorekeeping, "scorekeeping"},
    }}};
    static constexpr std::string_view refusal = "is not a known capability";
};

// This computer's approval for one scoring scope on one server; its token is the bearer
// credential of the scoring service's handoff request.
struct QuelvoDeviceApproval {
    // Normalised: "https://" + lower-case host (+ ":" + port other than 443).
    std::string serverOrigin;
    std::string scopeID;
    Uuid deviceID;
    std::vector<QuelvoDeviceCapability> capabilities;
    Secret token;

    // Normalises `server` and validates; throws RelayDeviceVaultError (invalidCredential) when
    // the server is not a plain https origin or a rule fails.
    static QuelvoDeviceApproval make(const Url& server, std::string scopeID, Uuid deviceID,
                                     std::vector<QuelvoDeviceCapability> capabilities,
                                     Secret token);

    // The origin is normalised, the scope identifier has the scope form, there is at least one
    // capability and none repeats, the token has the device-token form. Throws
    // RelayDeviceVaultError (invalidCredential) otherwise.
    void validate() const;
    bool holds(QuelvoDeviceCapability capability) const;
    nlohmann::json toJson() const;
};

// "QuelvoDeviceApproval(deviceID: <DEVICE-ID>, token: [redacted])".
std::ostream& operator<<(std::ostream& out, const QuelvoDeviceApproval& approval);

template <>
struct JsonDecode<QuelvoDeviceApproval> {
    static QuelvoDeviceApproval decode(const JsonNode& node);
};

// Whether `id` may name a scoring scope: 1 to 128 characters of A-Z a-z 0-9 "_" "-".
bool isScoringScopeID(std::string_view id);

}  // namespace quelvo
