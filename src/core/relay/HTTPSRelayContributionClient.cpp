/*
 * Sends a relay code, and for a grant an input identifier, to the control service with this
 * device's credential, and turns the reply into a session or a connection. Both public requests
 * pass through authorizedRequest, which admits one at a time, loads the credential and judges the
 * reply's status, and through post, which checks how the transfer ended. The epoch and the running
 * mark are shared by all requests without a lock, so everything but nextConnection must run on the
 * main executor.
 */
#include "relay/HTTPSRelayContributionClient.hpp"

#include <algorithm>

#include "base/JsonWriter.hpp"
#include "relay/RelayPairingExchange.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayContributionError error) {
    throw RelayContributionFailure(error);
}

// Compares characters, not a number, so leading zeros count: "04217" passes, while "4217" and
// "12a45" fail.
bool isRelayCode(std::string_view code) {
    return code.size() == 5 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Clears the client's running mark on every way out of a request.
struct PendingMark {
    bool* pending;
    explicit PendingMark(bool& flag) : pending(&flag) { flag = true; }
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;
    ~PendingMark() { *pending = false; }
};

// Keeps the client alive while a publisher's request runs.
Task<RelayContributionConnection> connectionKeepingAlive(
    std::shared_ptr<HTTPSRelayContributionClient> client, std::string code, Uuid sessionID,
    std::string inputID) {
    // The coroutine's own copy of the shared pointer lives in its frame until this wait ends, so
    // the member coroutine never resumes on a destroyed client.
    Task<RelayContributionConnection> asked =
        client->connection(std::move(code), sessionID, std::move(inputID));
    co_return co_await std::move(asked);
}

}  // namespace

HttpsExchange HTTPSRelayContributionClient::defaultExchange(HttpsTransport& transport,
                                                            Executor& main) {
    // Holds both arguments by reference, so the transport and the executor must outlive the
    // returned exchange and every client that uses it.
    return [&transport, &main](HttpsRequest request) {
        request.idleDeadline = idleTimeout;
        return BoundedHTTPTransfer::send(transport, main, std::move(request), totalTimeout,
                                         replyLimit);
    };
}

HTTPSRelayContributionClient::HTTPSRelayContributionClient(RelayContributionConfiguration config,
                                                           std::string scopeID,
                                                           RelayDeviceVault vault,
                                                           HttpsExchange exchange, Executor& main,
                                                           const WallClock& now)
    : config_(std::move(config)),
      scopeID_(std::move(scopeID)),
      vault_(vault),
      exchange_(std::move(exchange)),
      main_(&main),
      now_(&now) {}

Task<RelayResolvedSession> HTTPSRelayContributionClient::resolve(std::string code) {
    // A malformed code is refused before the vault is read or anything is sent.
    if (!isRelayCode(code)) refuse(RelayContributionError::unavailable);
    Task<std::string> asked = authorizedRequest("v1/resolve", {{"code", code}});
    const std::string body = co_await std::move(asked);
    co_return RelayResolvedSession::decode(body, code);
}

Task<RelayContributionConnection> HTTPSRelayContributionClient::connection(std::string code,
                                                                           Uuid sessionID,
                                                                           std::string inputID) {
    if (!isRelayCode(code) || !RelayContributionGrant::opaque(inputID)) {
        refuse(RelayContributionError::unavailable);
    }
    Task<std::string> asked =
        authorizedRequest("v1/input-grants", {{"code", code}, {"inputId", inputID}});
    const std::string body = co_await std::move(asked);
    // Decoding has the same 8192-byte limit as the transfer. The grant is then tied to the session
    // and input asked for, at the time the reply is handled rather than when it was requested.
    const auto grant = decodeJson<RelayContributionGrant>(body, replyLimit);
    co_return grant.connection(config_, sessionID, inputID, now_->now());
}

void HTTPSRelayContributionClient::invalidate() {
    // Running requests compare their saved epoch with this one after the reply. The running mark
    // stays set, so a new request is still refused as unavailable until the old one has ended.
    epoch_ = Uuid::random();
}

void HTTPSRelayContributionClient::nextConnection(const std::string& code, const Uuid& sessionID,
                                                  const std::string& inputID,
                                                  Completion completion) {
    // Captures copies because the caller's references may be gone when the executor runs this, and
    // a shared pointer so that the client is still there.
    main_->post([self = shared_from_this(), code, sessionID, inputID,
                 completion = std::move(completion)]() mutable {
        spawn(*self->main_, connectionKeepingAlive(self, code, sessionID, inputID),
              std::move(completion));
    });
}

RelayDeviceCredential HTTPSRelayContributionClient::requireCredential() const {
    std::optional<RelayDeviceCredential> credential =
        vault_.load(config_.control(), scopeID_, now_->now());
    if (!credential) refuse(RelayContributionError::approvalRequired);
    return std::move(*credential);
}

Task<std::string> HTTPSRelayContributionClient::authorizedRequest(std::string path,
                                                                  nlohmann::json body) {
    // Tested before the mark is made: a refused second request must not clear the mark of the
    // first one on its way out.
    if (pending_) refuse(RelayContributionError::unavailable);
    const Uuid epoch = epoch_;
    const RelayDeviceCredential sent = requireCredential();
    const PendingMark mark(pending_);

    Task<HttpsReply> exchanged = post(
        RelayPairingExchange::jsonPost(config_.control(), path, writeJson(body), sent.token()));
    const HttpsReply reply = co_await std::move(exchanged);

    // Comes before the status is looked at, so that an invalidated request ends as a cancellation
    // even when its reply was a success.
    if (epoch != epoch_) throw TaskCancelled();
    // The credential is loaded again because it may have changed during the wait. If it was
    // removed or replaced, the reply belongs to an old approval and is dropped, even with status
    // 200.
    if (requireCredential().token() != sent.token()) {
        refuse(RelayContributionError::approvalRequired);
    }
    if (reply.status == 200) co_return reply.body;
    if (reply.status == 401 || reply.status == 403) {
        refuse(RelayContributionError::approvalRequired);
    }
    refuse(RelayContributionError::unavailable);
}

Task<HttpsReply> HTTPSRelayContributionClient::post(HttpsRequest request) {
    // Kept aside because the request is moved into the exchange before the reply's URL can be
    // compared with it.
    const std::string url = request.url;
    std::optional<HttpsReply> reply;
    try {
        Task<HttpsReply> transfer = exchange_(std::move(request));
        reply.emplace(co_await std::move(transfer));
    } catch (const BoundedTransferFailure& failure) {
        // A redirect is refused, never followed; the body is held to the limit while it is read.
        if (failure.code() == BoundedTransferError::dataLengthExceedsMaximum) {
            refuse(RelayContributionError::invalidResponse);
        }
        if (failure.code() != BoundedTransferError::timedOut) {
            refuse(RelayContributionError::unavailable);
        }
        // A timeout keeps its own type, so callers can tell it from a relay that is unavailable.
        throw;
    }
    if (reply->url != url) refuse(RelayContributionError::unavailable);
    // Holds for an injected exchange that sets no limit of its own; a body of exactly 8192 bytes
    // still passes.
    if (reply->body.size() > replyLimit) refuse(RelayContributionError::invalidResponse);
    co_return std::move(*reply);
}

}  // namespace quelvo
