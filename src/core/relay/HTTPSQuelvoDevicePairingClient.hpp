#pragma once

#include "relay/QuelvoDevicePairingClient.hpp"
#include "relay/RelayPairingExchange.hpp"

namespace quelvo {

// Version 2 pairing over HTTPS: POST "v2/devices/pair", "claim" and "status", each one bounded,
// redirect-free attempt whose accepted reply comes from the very URL asked. Must outlive the
// tasks it returns.
class HTTPSQuelvoDevicePairingClient final : public QuelvoDevicePairingClient {
  public:
    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin.
    HTTPSQuelvoDevicePairingClient(const Url& server, HttpsExchange exchange);

    const Url& server() const override { return exchange_.server(); }
    Task<RelayPairingRequest> begin(std::string name,
                                    std::vector<QuelvoDeviceCapability> capabilities) override;
    Task<QuelvoDeviceReply> claim(Secret ticket) override;
    Task<QuelvoDeviceReply> check(Secret token) override;

  private:
    RelayPairingExchange exchange_;
};

}  // namespace quelvo
