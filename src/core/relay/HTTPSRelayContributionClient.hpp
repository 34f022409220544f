#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"
#include "relay/RelayContributionClient.hpp"
#include "relay/RelayContributionConfiguration.hpp"
#include "relay/RelayContributionGrant.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {

// The relay control service over HTTPS: "v1/resolve" turns a five-digit code into its session,
// "v1/input-grants" gives a fresh grant before every connection attempt. Each request carries
// this device's relay credential for the control origin and the scope, runs alone, is bounded
// to 8192 bytes, 10 s of silence and 15 s in all, and is never redirected or retried. Lives on
// the main executor, held by a shared pointer.
class HTTPSRelayContributionClient final
    : public RelayContributionClient,
      public std::enable_shared_from_this<HTTPSRelayContributionClient> {
  public:
    static constexpr std::size_t replyLimit = 8192;
    static constexpr Nanoseconds totalTimeout = std::chrono::seconds(15);
    static constexpr Nanoseconds idleTimeout = std::chrono::seconds(10);

    // One bounded transfer per request on `transport`; its outcome comes back on `main`.
    static HttpsExchange defaultExchange(HttpsTransport& transport, Executor& main);

    // `main`, `now` and the vault's storage outlive the client.
    HTTPSRelayContributionClient(RelayContributionConfiguration config, std::string scopeID,
                                 RelayDeviceVault vault, HttpsExchange exchange, Executor& main,
                                 const WallClock& now);

    // Fails with RelayContributionFailure, the vault's RelayDeviceVaultError, JsonError for a
    // body that is not JSON, TaskCancelled after invalidate(), or the transport's own error.
    Task<RelayResolvedSession> resolve(std::string code);
    // A connection formed from a grant asked for now; fails as `resolve` does.
    Task<RelayContributionConnection> connection(std::string code, Uuid sessionID,
                                                 std::string inputID);
    // Turns the answer of every request running now into a cancellation.
    void invalidate();

    // From any thread: runs `connection` on the main executor and completes there.
    void nextConnection(const std::string& code, const Uuid& sessionID, const std::string& inputID,
                        Completion completion) override;

  private:
    Task<std::string> authorizedRequest(std::string path, nlohmann::json body);
    Task<HttpsReply> post(HttpsRequest request);
    RelayDeviceCredential requireCredential() const;

    RelayContributionConfiguration config_;
    std::string scopeID_;
    RelayDeviceVault vault_;
    HttpsExchange exchange_;
    Executor* main_;
    const WallClock* now_;
    Uuid epoch_ = Uuid::random();
    bool pending_ = false;
};

}  // namespace quelvo
