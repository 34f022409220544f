#pragma once

#include <chrono>
#include <string>

#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "scoring/QuelvoScoringSessionClient.hpp"

namespace quelvo {

// The scoring service's scorekeeper endpoints over HTTPS: POST "v2/scorekeeper/handoff",
// "exchange" and "command", each one attempt with no redirect, cookie or cache, 20 s in all and
// at most 4,096 bytes of reply. Tokens travel only in the "Authorization" header. It keeps no
// state between requests and must outlive the tasks it returns.
class HTTPSQuelvoScoringSessionClient final : public QuelvoScoringSessionClient {
  public:
    static constexpr std::size_t replyLimit = 4'096;
    static constexpr Nanoseconds transferTimeout = std::chrono::seconds(20);

    // One bounded transfer per request on `transport`; its outcome comes back on `main`.
    static HttpsExchange defaultExchange(HttpsTransport& transport, Executor& main);

    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin;
    // keeps the normalised origin.
    HTTPSQuelvoScoringSessionClient(const Url& server, HttpsExchange exchange);

    const Url& server() const override { return server_; }
    Task<QuelvoScoringHandoff> issue(Secret deviceToken, Uuid gameID) const override;
    Task<QuelvoScoringLease> exchange(Secret handoff, Uuid gameID) const override;
    Task<QuelvoScoringResult> execute(Secret lease, QuelvoScoringCommand command) const override;

    // The reply body when the reply is accepted, tested in this order: 401 or 403,
    // unauthorized; anything but 200, another final URL than `requestURL`, or a media type other
    // than "application/json", unavailable.
    static const std::string& acceptedBody(const std::string& requestURL, const HttpsReply& reply);

  private:
    HttpsRequest request(std::string_view path, const Secret& bearer, std::string body) const;
    Task<std::string> post(std::string path, Secret bearer, std::string body) const;

    Url server_;
    HttpsExchange exchange_;
};

}  // namespace quelvo
