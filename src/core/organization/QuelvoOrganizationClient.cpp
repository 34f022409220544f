#include "organization/QuelvoOrganizationClient.hpp"

#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "organization/BoundedHTTPTransfer.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

Url originOf(const Url& server) {
    const std::optional<std::string> origin = serviceOrigin(server);
    if (!origin) throw RelayDeviceVaultError::invalidCredential();
    return *Url::parse(*origin);
}

// The media type as sent, without parameters; a different letter case is another type.
bool isJsonMediaType(const HttpsReply& reply) {
    const std::string type = reply.headers.find("Content-Type").value_or("");
    return text::trimmed(std::string_view(type).substr(0, type.find(';'))) == "application/json";
}

}  // namespace

QuelvoOrganizationTransport QuelvoOrganizationClient::defaultTransport(HttpsTransport& transport,
                                                                       Executor& main) {
    return [&transport, &main](HttpsRequest request) {
        return BoundedHTTPTransfer::send(transport, main, std::move(request), transferTimeout,
                                         transferLimit);
    };
}

QuelvoOrganizationClient::QuelvoOrganizationClient(const Url& server,
                                                   QuelvoOrganizationBinding binding,
                                                   QuelvoOrganizationTransport transport,
                                                   const WallClock& now)
    : server_(originOf(server)), binding_(binding), transport_(std::move(transport)), now_(&now) {}

Secret QuelvoOrganizationClient::bearerToken(
    const QuelvoOrganizationCredential& credential,
    std::optional<QuelvoOrganizationCapability> capability) const {
    bool usable = credential.serverOrigin == server_.text() && credential.binding == binding_ &&
                  (!capability || credential.holds(*capability));
    try {
        credential.validate();
    } catch (const RelayDeviceVaultError&) {
        usable = false;
    }
    if (!usable) throw RelayPairingFailure(RelayPairingError::unauthorized);
    return credential.token;
}

HttpsRequest QuelvoOrganizationClient::request(std::string_view path,
                                               const std::optional<Secret>& token,
                                               std::string body) const {
    HttpsRequest request;
    request.method = HttpsMethod::post;
    request.url = server_.appendingPath(std::string(functionPrefix) + std::string(path)).text();
    request.body = std::move(body);
    request.totalDeadline = std::chrono::seconds(60);
    request.headers.add("Content-Type", "application/json");
    if (token) request.headers.add("Authorization", "Bearer " + token->reveal());
    return request;
}

std::size_t QuelvoOrganizationClient::replyLimitFor(std::string_view path) {
    return path == "scoring/snapshot" ? snapshotReplyLimit : replyLimit;
}

const std::string& QuelvoOrganizationClient::acceptedBody(std::string_view path,
                                                          const std::string& requestURL,
                                                          const HttpsReply& reply) {
    const auto refuse = [](RelayPairingError error) { throw RelayPairingFailure(error); };
    if (reply.url != requestURL) refuse(RelayPairingError::invalidResponse);
    if (reply.status == 401 || reply.status == 403) refuse(RelayPairingError::unauthorized);
    if (path == "catalog/games" && reply.status == 400) {
        throw QuelvoScheduleFailure(QuelvoScheduleError::rangeTooBusy);
    }
    if (reply.status != 200) refuse(RelayPairingError::unavailable);
    if (!isJsonMediaType(reply)) refuse(RelayPairingError::invalidResponse);
    if (reply.body.size() > replyLimitFor(path)) refuse(RelayPairingError::invalidResponse);
    return reply.body;
}

}  // namespace quelvo
