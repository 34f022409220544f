/*
 * Turns the three scorekeeper calls into bearer-authorised POSTs and reads each reply as a typed
 * result. issue, exchange and execute choose the path, token and JSON body, then hand them to
 * post, which builds the request, awaits the injected exchange and passes the reply through
 * acceptedBody before any JSON is decoded. Refused replies surface as RelayPairingFailure.
 */
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/ServiceOrigin.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayPairingError error) {
    throw RelayPairingFailure(error);
}

std::string gameBody(const Uuid& gameID) {
    return nlohmann::json{{"gameId", gameID.lowerText()}}.dump();
}

}  // namespace

HttpsExchange HTTPSQuelvoScoringSessionClient::defaultExchange(HttpsTransport& transport,
                                                               Executor& main) {
    // The lambda holds references, so the transport and the executor must outlive the exchange and
    // any client that keeps it.
    return [&transport, &main](HttpsRequest request) {
        return BoundedHTTPTransfer::send(transport, main, std::move(request), transferTimeout,
                                         replyLimit);
    };
}

HTTPSQuelvoScoringSessionClient::HTTPSQuelvoScoringSessionClient(const Url& server,
                                                                 HttpsExchange exchange)
    : server_(RelayDeviceVault::originURL(server)), exchange_(std::move(exchange)) {}

HttpsRequest HTTPSQuelvoScoringSessionClient::request(std::string_view path, const Secret& bearer,
                                                      std::string body) const {
    HttpsRequest request;
    request.method = HttpsMethod::post;
    request.url = server_.appendingPath("v2/scorekeeper/" + std::string(path)).text();
    request.body = std::move(body);
    request.totalDeadline = std::chrono::seconds(60);
    request.headers.add("Content-Type", "application/json");
    request.headers.add("Authorization", "Bearer " + bearer.reveal());
    return request;
}

const std::string& HTTPSQuelvoScoringSessionClient::acceptedBody(const std::string& requestURL,
                                                                 const HttpsReply& reply) {
    // The status comes first, so a 401 with an HTML body still reads as unauthorized and not as
    // unavailable.
    if (reply.status == 401 || reply.status == 403) refuse(RelayPairingError::unauthorized);
    if (reply.status != 200 || reply.url != requestURL || !reply.isExactlyJson()) {
        refuse(RelayPairingError::unavailable);
    }
    // This refers into the caller's reply and is valid only while that lives; post copies it into
    // its own result.
    return reply.body;
}

// The arguments are taken by value because the coroutine suspends: references could dangle before
// it resumes.
Task<std::string> HTTPSQuelvoScoringSessionClient::post(std::string path, Secret bearer,
                                                        std::string body) const {
    HttpsRequest sent = request(path, bearer, std::move(body));
    // Copied before the request is moved away, since the reply's final URL is compared with it
    // afterwards.
    const std::string url = sent.url;
    std::optional<HttpsReply> reply;
    try {
        Task<HttpsReply> transfer = exchange_(std::move(sent));
        reply.emplace(co_await std::move(transfer));
    } catch (const BoundedTransferFailure& failure) {
        // A redirect is answered as the reply it is; it is never followed.
        if (failure.code() == BoundedTransferError::httpTooManyRedirects) {
            refuse(RelayPairingError::unavailable);
        }
        // A reply over the size limit counts as a malformed answer, not as an outage.
        if (failure.code() == BoundedTransferError::dataLengthExceedsMaximum) {
            refuse(RelayPairingError::invalidResponse);
        }
        // Other transfer failures keep their type, so callers must expect BoundedTransferFailure
        // as well as RelayPairingFailure.
        throw;
    }
    co_return acceptedBody(url, *reply);
}

Task<QuelvoScoringHandoff> HTTPSQuelvoScoringSessionClient::issue(Secret deviceToken,
                                                                  Uuid gameID) const {
    Task<std::string> sent = post("handoff", std::move(deviceToken), gameBody(gameID));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<QuelvoScoringHandoff>(body, replyLimit);
}

Task<QuelvoScoringLease> HTTPSQuelvoScoringSessionClient::exchange(Secret handoff,
                                                                   Uuid gameID) const {
    Task<std::string> sent = post("exchange", std::move(handoff), gameBody(gameID));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<QuelvoScoringLease>(body, replyLimit);
}

Task<QuelvoScoringResult> HTTPSQuelvoScoringSessionClient::execute(
    Secret lease, QuelvoScoringCommand command) const {
    Task<std::string> sent = post("command", std::move(lease), command.data);
    const std::string body = co_await std::move(sent);
    QuelvoScoringResult result = decodeJson<QuelvoScoringResult>(body, replyLimit);
    // The result is checked against the command that asked for it, which stays in this coroutine's
    // frame across the wait.
    result.validate(command);
    co_return result;
}

}  // namespace quelvo
