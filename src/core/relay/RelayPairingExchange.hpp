#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Where an accepted pairing reply may come from: version 1 holds it to the server's host,
// version 2 to the very URL asked.
enum class PairingReplySource { sameHost, sameURL };

// The one request of both pairing clients: POST of `body` to `path` under `server`, with the
// bearer in "Authorization" when given. The reply is judged before its body is read: not HTTP,
// unavailable; 401 or 403, unauthorized whatever the body; any other status than 200 (a
// redirect included), or a reply from elsewhere, unavailable; then a body above 8192 bytes,
// invalidResponse. Transport failures and time-outs pass unchanged.
class RelayPairingExchange {
  public:
    static constexpr std::int64_t replyLimit = 8192;
    static constexpr Nanoseconds idleTimeout = std::chrono::seconds(15);
    static constexpr Nanoseconds totalTimeout = std::chrono::seconds(20);

    // One bounded transfer per request on `transport`; its outcome comes back on `main`.
    static HttpsExchange defaultExchange(HttpsTransport& transport, Executor& main);

    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin.
    RelayPairingExchange(const Url& server, HttpsExchange exchange, PairingReplySource source);

    const Url& server() const { return server_; }

    // The accepted body. Fails with RelayPairingFailure or the transport's own error.
    Task<std::string> post(std::string path, std::string body, std::optional<Secret> bearer) const;

    // The accepted body read as Reply; the decoder's JsonError passes unchanged.
    template <class Reply>
    Task<Reply> decoded(std::string path, std::string body, std::optional<Secret> bearer) const {
        Task<std::string> sent = post(std::move(path), std::move(body), std::move(bearer));
        const std::string reply = co_await std::move(sent);
        co_return decodeJson<Reply>(reply, replyLimit);
    }

    // A POST of JSON `body` to `path` under `origin`, with the bearer in "Authorization" when
    // given: the one form of every request to the maker's device and relay services.
    static HttpsRequest jsonPost(const Url& origin, std::string_view path, std::string body,
                                 const std::optional<Secret>& bearer);

  private:
    bool answeredFromServer(const std::string& requestURL, const std::string& replyURL) const;

    Url server_;
    HttpsExchange exchange_;
    PairingReplySource source_;
};

}  // namespace quelvo
