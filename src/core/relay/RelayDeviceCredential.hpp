#pragma once

#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The bearer token the pairing service issued to this device for one server and one scope.
class RelayDeviceCredential {
  public:
    // Normalises `server` and validates; throws RelayDeviceVaultError (invalidCredential) when
    // the server is not a plain https origin or a rule fails.
    RelayDeviceCredential(const Url& server, std::string scopeID, Uuid deviceID, WallTime expiresAt,
                          Secret token);

    const std::string& serverOrigin() const { return serverOrigin_; }
    const std::string& scopeID() const { return scopeID_; }
    const Uuid& deviceID() const { return deviceID_; }
    WallTime expiresAt() const { return expiresAt_; }
    const Secret& token() const { return token_; }

    // The stored form: "expiresAt" in seconds since 2001-01-01 as a double.
    nlohmann::json toJson() const;
    // The stored form read back and validated; throws JsonError for a damaged item and
    // RelayDeviceVaultError (invalidCredential) for one that breaks a rule.
    static RelayDeviceCredential fromStored(const JsonNode& node);

  private:
    RelayDeviceCredential(std::string serverOrigin, std::string scopeID, Uuid deviceID,
                          WallTime expiresAt, Secret token);
    void validate() const;

    std::string serverOrigin_;
    std::string scopeID_;
    Uuid deviceID_;
    WallTime expiresAt_;
    Secret token_;
};

// "RelayDeviceCredential(deviceID: <DEVICE-ID>, token: [redacted])".
std::string describe(const RelayDeviceCredential& credential);
std::ostream& operator<<(std::ostream& out, const RelayDeviceCredential& credential);

// Seconds from 1970-01-01 to 2001-01-01, the epoch of stored expiry times.
inline constexpr double storedEpochOffsetSeconds = 978'307'200;

}  // namespace quelvo
