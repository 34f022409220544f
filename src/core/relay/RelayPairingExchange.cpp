#include "relay/RelayPairingExchange.hpp"

#include "base/Text.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayPairingError error) {
    throw RelayPairingFailure(error);
}

}  // namespace

HttpsExchange RelayPairingExchange::defaultExchange(HttpsTransport& transport, Executor& main) {
    return [&transport, &main](HttpsRequest request) {
        request.idleDeadline = idleTimeout;
        // A refusal is judged by its status alone, however large or odd its body.
        request.bodyOnlyWithStatus = 200;
        return BoundedHTTPTransfer::send(transport, main, std::move(request), totalTimeout,
                                         replyLimit);
    };
}

RelayPairingExchange::RelayPairingExchange(const Url& server, HttpsExchange exchange,
                                           PairingReplySource source)
    : server_(RelayDeviceVault::originURL(server)),
      exchange_(std::move(exchange)),
      source_(source) {}

bool RelayPairingExchange::answeredFromServer(const std::string& requestURL,
                                              const std::string& replyURL) const {
    if (source_ == PairingReplySource::sameURL) return replyURL == requestURL;
    const std::optional<Url> answered = Url::parse(replyURL);
    return answered && answered->host() &&
           text::asciiLowercased(*answered->host()) == text::asciiLowercased(*server_.host());
}

HttpsRequest RelayPairingExchange::jsonPost(const Url& origin, std::string_view path,
                                            std::string body, const std::optional<Secret>& bearer) {
    HttpsRequest request;
    request.method = HttpsMethod::post;
    request.url = origin.appendingPath(path).text();
    request.body = std::move(body);
    request.totalDeadline = std::chrono::seconds(60);
    request.headers.add("Content-Type", "application/json");
    if (bearer) request.headers.add("Authorization", "Bearer " + bearer->reveal());
    return request;
}

Task<std::string> RelayPairingExchange::post(std::string path, std::string body,
                                             std::optional<Secret> bearer) const {
    HttpsRequest request = jsonPost(server_, path, std::move(body), bearer);
    const std::string url = request.url;
    std::optional<HttpsReply> reply;
    try {
        Task<HttpsReply> transfer = exchange_(std::move(request));
        reply.emplace(co_await std::move(transfer));
    } catch (const BoundedTransferFailure& failure) {
        switch (failure.code()) {
            case BoundedTransferError::timedOut:
                throw;
            case BoundedTransferError::dataLengthExceedsMaximum:
                refuse(RelayPairingError::invalidResponse);
            case BoundedTransferError::httpTooManyRedirects:
            case BoundedTransferError::badServerResponse:
                refuse(RelayPairingError::unavailable);
        }
        throw;
    }
    if (reply->status == 401 || reply->status == 403) refuse(RelayPairingError::unauthorized);
    if (reply->status != 200 || !answeredFromServer(url, reply->url)) {
        refuse(RelayPairingError::unavailable);
    }
    if (reply->body.size() > static_cast<std::size_t>(replyLimit)) {
        refuse(RelayPairingError::invalidResponse);
    }
    co_return std::move(reply->body);
}

}  // namespace quelvo
