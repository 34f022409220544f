#pragma once

#include "relay/RelayPairingClient.hpp"
#include "relay/RelayPairingExchange.hpp"

namespace quelvo {

// Version 1 pairing over HTTPS: POST "v1/devices/pair", "claim" and "status", each one bounded,
// redirect-free attempt whose accepted reply comes from the server's host. The ticket and token
// travel only in "Authorization". Must outlive the tasks it returns.
class HTTPSRelayPairingClient final : public RelayPairingClient {
  public:
    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin.
    HTTPSRelayPairingClient(const Url& server, HttpsExchange exchange);

    const Url& server() const override { return exchange_.server(); }
    Task<RelayPairingRequest> begin(std::string name) override;
    Task<RelayPairingReply> claim(Secret ticket) override;
    Task<RelayPairingReply> check(Secret token) override;

  private:
    RelayPairingExchange exchange_;
};

}  // namespace quelvo
