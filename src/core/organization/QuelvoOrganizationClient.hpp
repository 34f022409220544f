#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Carries out one request of the client and hands back the reply, or fails.
using QuelvoOrganizationTransport = std::function<Task<HttpsReply>(HttpsRequest)>;

// The HTTPS client of the organization service for one server origin and one organization. It
// keeps no state between requests; every endpoint goes through `post`, which makes exactly one
// attempt and never retries. Lives on the main executor; only the transfer runs elsewhere.
class QuelvoOrganizationClient {
  public:
    static constexpr std::string_view functionPrefix = "functions/v1/quelvo-connections/";
    // What the default transport holds every reply to, whatever the path.
    static constexpr std::int64_t transferLimit = 524'288;
    static constexpr Nanoseconds transferTimeout = std::chrono::seconds(20);
    // What `post` accepts of a reply body.
    static constexpr std::size_t replyLimit = 65'536;
    static constexpr std::size_t snapshotReplyLimit = 524'288;

    // One bounded transfer per request on `transport`; its outcome comes back on `main`.
    static QuelvoOrganizationTransport defaultTransport(HttpsTransport& transport, Executor& main);

    // Throws RelayDeviceVaultError (invalidCredential) unless `server` is a plain https origin.
    // `now` must outlive the client.
    QuelvoOrganizationClient(const Url& server, QuelvoOrganizationBinding binding,
                             QuelvoOrganizationTransport transport, const WallClock& now);

    // The normalised origin.
    const Url& server() const { return server_; }
    const QuelvoOrganizationBinding& binding() const { return binding_; }
    const WallClock& now() const { return *now_; }

    // The token of `credential` when it is valid, belongs to this client's server and
    // organization, and grants `capability`; otherwise RelayPairingFailure (unauthorized), so a
    // token is never sent to any other origin than the one it was issued for.
    Secret bearerToken(const QuelvoOrganizationCredential& credential,
                       std::optional<QuelvoOrganizationCapability> capability) const;

    // The one request routine: POST of `body` to the function `path` ("device/status"), read
    // as Reply with `keys`. Fails with the transport's error unchanged, RelayPairingFailure or
    // QuelvoScheduleFailure as `acceptedBody` judges, or the decoder's JsonError.
    template <class Reply>
    Task<Reply> post(std::string path, std::optional<Secret> token = std::nullopt,
                     std::string body = "{}", JsonKeys keys = JsonKeys::asWritten) const {
        HttpsRequest request = this->request(path, token, std::move(body));
        return exchange<Reply>(transport_, std::move(request), std::move(path), keys);
    }

    HttpsRequest request(std::string_view path, const std::optional<Secret>& token,
                         std::string body) const;

    // The reply body when the reply is accepted, judged in this order: from another URL than
    // requested, invalidResponse; 401 or 403, unauthorized; 400 on "catalog/games",
    // rangeTooBusy; anything but 200, unavailable; a media type other than exactly
    // "application/json", invalidResponse; a body above the path's limit, invalidResponse.
    static const std::string& acceptedBody(std::string_view path, const std::string& requestURL,
                                           const HttpsReply& reply);
    static std::size_t replyLimitFor(std::string_view path);

  private:
    template <class Reply>
    static Task<Reply> exchange(QuelvoOrganizationTransport transport, HttpsRequest request,
                                std::string path, JsonKeys keys) {
        const std::string url = request.url;
        Task<HttpsReply> sent = transport(std::move(request));
        const HttpsReply reply = co_await std::move(sent);
        co_return decodeJson<Reply>(acceptedBody(path, url, reply), replyLimitFor(path), keys);
    }

    Url server_;
    QuelvoOrganizationBinding binding_;
    QuelvoOrganizationTransport transport_;
    const WallClock* now_;
};

}  // namespace quelvo
