/*
 * Asks a control service to approve, report on, start or end one YouTube event. make() settles
 * which of two kinds a client is: per-event with a fresh random token, or durable with a
 * remembered school credential; `isDurable_` then selects paths and bodies. The calls run as
 * coroutines on a copy of the client and send through request(), which throws
 * YouTubeApprovalExpired for 401 and 403 and QuelvoError for other refusals. Replies that carry a
 * state pass through decode() before the caller sees them.
 */
#include "youtube/YouTubeControlClient.hpp"

#include <algorithm>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/CodedError.hpp"
#include "base/CryptoFailure.hpp"
#include "base/JsonWriter.hpp"
#include "base/OrganizationSecret.hpp"
#include "base/QuelvoError.hpp"
#include "base/SymmetricCrypto.hpp"
#include "base/Text.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "youtube/YouTubeApprovalExpired.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {

namespace {

using nlohmann::json;

constexpr std::size_t eventIDLength = 11;
constexpr std::size_t tokenBytes = 32;

bool isEventIDCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isEventID(std::string_view id) {
    return id.size() == eventIDLength && std::all_of(id.begin(), id.end(), isEventIDCharacter);
}

// The 32 random bytes become 64 hex characters. A failure of the random source turns into a
// QuelvoError, so make() fails instead of producing a client without a token.
Secret randomToken() {
    try {
        return Secret(hex::encode(secureRandomBytes(tokenBytes)));
    } catch (const CodedError<CryptoFailure>&) {
        throw QuelvoError(YouTubeControlClient::randomFailedText);
    }
}

// Every condition must hold before a remembered credential is used: a listed school, a binding to
// that same school, the expected server, the youtubeEnd capability and a well-formed token.
// `school` is tested first because the later conditions dereference it.
bool qualifies(const QuelvoOrganizationCredential& credential, const std::optional<Uuid>& school) {
    return school && youtube::isDurableSchool(*school) &&
           credential.binding.kind == QuelvoOrganizationBinding::Kind::schools &&
           credential.binding.resourceId == *school &&
           credential.serverOrigin == youtube::durableServer &&
           credential.holds(QuelvoOrganizationCapability::youtubeEnd) &&
           validOrganizationSecret(credential.token.reveal(), youtube::controlTokenPrefix);
}

bool nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The service's own "error" text of a refused request, made fit to show as plain text: no
// control or format character, bounded in length. None when the body has no such text.
std::optional<std::string> serviceText(const std::string& body) {
    std::optional<std::string> raw;
    try {
        raw =
            parseJsonObject(body, YouTubeControlClient::replyLimit).optional<std::string>("error");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!raw) return std::nullopt;
    // Control characters go first, so spaces they were hiding at the ends are trimmed too; the cut
    // to length comes last. Text made of nothing but such characters ends up empty and counts as
    // none.
    std::string shown = text::prefixCharacters(text::trimmed(text::removingControlAndFormat(*raw)),
                                               YouTubeControlClient::longestServiceText);
    if (shown.empty()) return std::nullopt;
    return shown;
}

// A redirect that was refused, a reply over the limit or no HTTP reply at all: the service
// gave no usable answer.
bool isUnusableReply(BoundedTransferError error) {
    return error == BoundedTransferError::httpTooManyRedirects ||
           error == BoundedTransferError::dataLengthExceedsMaximum ||
           error == BoundedTransferError::badServerResponse;
}

}  // namespace

bool youtube::isDurableSchool(const Uuid& school) {
    return std::find(durableSchoolIDs.begin(), durableSchoolIDs.end(), school) !=
           durableSchoolIDs.end();
}

YouTubeControlClient::Connection YouTubeControlClient::connection(HttpsTransport& transport,
                                                                  Executor& executor,
                                                                  std::optional<Url> base) {
    // The function keeps references to `transport` and `executor`, so both must outlive the
    // connection and every client that holds it.
    Transport send = [&transport, &executor](HttpsRequest request) {
        return BoundedHTTPTransfer::send(transport, executor, std::move(request), timeout,
                                         replyLimit);
    };
    return {base ? std::move(*base) : *Url::parse(youtube::controlEndpoint), std::move(send)};
}

YouTubeControlClient::YouTubeControlClient(bool isDurable, Uuid gameID,
                                           std::optional<Uuid> schoolID, std::string eventID,
                                           Secret token, Connection connection)
    : isDurable_(isDurable),
      gameID_(gameID),
      schoolID_(schoolID),
      eventID_(std::move(eventID)),
      token_(std::move(token)),
      connection_(std::move(connection)) {}

// Without a school only the rehearsal game is accepted. A credential that does not qualify throws
// instead of falling back to a random token, and qualifying needs a school, so a durable client
// always has one.
YouTubeControlClient YouTubeControlClient::make(
    const Uuid& gameID, std::string eventID, std::optional<Uuid> schoolID,
    const std::optional<QuelvoOrganizationCredential>& credential, Connection connection) {
    if (!schoolID && gameID != youtube::rehearsalGameID) throw QuelvoError(unsupportedGameText);
    if (!isEventID(eventID)) throw QuelvoError(invalidEventText);
    if (!credential) {
        return {false, gameID, schoolID, std::move(eventID), randomToken(), std::move(connection)};
    }
    if (!qualifies(*credential, schoolID)) throw YouTubeApprovalExpired(needsSchoolApprovalText);
    return {true, gameID, schoolID, std::move(eventID), credential->token, std::move(connection)};
}

// The coroutine takes the client by value, so its frame owns a copy and the task can still run
// after this object is gone. The same holds for status(), transition() and revoke().
Task<YouTubeControlRequest> YouTubeControlClient::begin() const {
    return beginOn(*this);
}

Task<YouTubeControlState> YouTubeControlClient::status() const {
    return statusOn(*this);
}

Task<YouTubeControlState> YouTubeControlClient::transition(
    bool start, std::optional<YouTubeControlState> expectedState) const {
    return transitionOn(*this, start, std::move(expectedState));
}

Task<void> YouTubeControlClient::revoke() const {
    return revokeOn(*this);
}

// Sends the client's own token with the game and event, and returns the approval page only once
// validApprovalURL() accepts it. A durable client already holds an approval and is refused before
// anything is sent.
Task<YouTubeControlRequest> YouTubeControlClient::beginOn(YouTubeControlClient client) {
    if (client.isDurable_) throw QuelvoError(rememberedApprovalText);
    json body = {{"gameId", client.gameID_.lowerText()},
                 {"eventId", client.eventID_},
                 {"token", client.token_.reveal()}};
    if (client.schoolID_) body["schoolId"] = client.schoolID_->lowerText();
    Task<std::string> sent = client.request("requests", std::move(body));
    const std::string reply = co_await std::move(sent);
    YouTubeControlRequest request = decodeJson<YouTubeControlRequest>(reply, replyLimit);
    if (!validApprovalURL(request.approvalURL, request.requestId, client.schoolID_)) {
        throw QuelvoError(unexpectedDestinationText);
    }
    co_return request;
}

Task<YouTubeControlState> YouTubeControlClient::statusOn(YouTubeControlClient client) {
    std::optional<json> body;
    // A durable client names the game, event and school in a body; a per-event client sends no
    // body, only its token.
    if (client.isDurable_) body = client.deviceTarget();
    const std::string path = client.isDurable_ ? "device/status" : "status";
    Task<std::string> sent = client.request(path, std::move(body));
    const std::string reply = co_await std::move(sent);
    co_return client.decode(reply);
}

Task<YouTubeControlState> YouTubeControlClient::transitionOn(
    YouTubeControlClient client, bool start, std::optional<YouTubeControlState> expected) {
    // A durable client always has a school, so it never gets past this line with `start` set; that
    // is why its action below is fixed as "end".
    if (start && client.schoolID_) throw QuelvoError(endingOnlyText);
    json body;
    std::string path;
    if (client.isDurable_) {
        // Ending with a durable token needs a state supplied by the caller: approved, for this
        // event, end-only and naming both channel and stream. Those two ids go into the request,
        // so it names the same broadcast that was checked. A per-event client ignores `expected`.
        const bool verified = expected && expected->approved && expected->eventId &&
                              *expected->eventId == client.eventID_ && expected->endOnly() &&
                              nonEmpty(expected->channelId) && nonEmpty(expected->streamId);
        if (!verified) throw QuelvoError(checkBeforeEndingText);
        body = client.deviceTarget();
        body["action"] = "end";
        body["confirmed"] = true;
        body["channelId"] = *expected->channelId;
        body["streamId"] = *expected->streamId;
        path = "device/transition";
    } else {
        body = {
            {"eventId", client.eventID_}, {"action", start ? "start" : "end"}, {"confirmed", true}};
        path = "transition";
    }
    Task<std::string> sent = client.request(path, std::move(body));
    const std::string reply = co_await std::move(sent);
    co_return client.decode(reply);
}

Task<void> YouTubeControlClient::revokeOn(YouTubeControlClient client) {
    // Nothing is sent for a durable client, so this call does not touch the remembered credential.
    if (client.isDurable_) co_return;
    // An empty object rather than no body, because httpsRequest() chooses POST by the presence of
    // a body.
    Task<std::string> sent = client.request("revoke", json::object());
    try {
        co_await std::move(sent);
    } catch (...) {
        // The approval lapses with the token anyway; nothing is left to do.
    }
}

HttpsRequest YouTubeControlClient::httpsRequest(std::string_view path,
                                                const std::optional<json>& body) const {
    HttpsRequest request;
    request.url = connection_.base.appendingPath(path).text();
    request.totalDeadline = timeout;
    request.idleDeadline = timeout;
    request.headers.add("Authorization", "Bearer " + token_.reveal());
    if (body) {
        request.body = writeJson(*body);
        request.method = HttpsMethod::post;
        request.headers.add("Content-Type", "application/json");
    }
    return request;
}

// Returns the body of a 200 reply and throws for any other status: 403 with the error text
// "Expired" throws YouTubeApprovalExpired with that text, and 500 without a text throws
// QuelvoError with unavailableText. This coroutine uses the client through `this`, so the client
// must live until it finishes; the copy in the awaiting coroutine ensures that.
Task<std::string> YouTubeControlClient::request(std::string path, std::optional<json> body) const {
    Task<HttpsReply> sent = connection_.transport(httpsRequest(path, body));
    HttpsReply reply;
    try {
        reply = co_await std::move(sent);
    } catch (const BoundedTransferFailure& failure) {
        if (!isUnusableReply(failure.code())) throw;
        throw QuelvoError(unavailableText);
    }
    if (reply.status == 200) co_return std::move(reply.body);
    const std::optional<std::string> text = serviceText(reply.body);
    if (reply.status == 401 || reply.status == 403) {
        throw YouTubeApprovalExpired(text.value_or(approveAgainText));
    }
    throw QuelvoError(text.value_or(unavailableText));
}

json YouTubeControlClient::deviceTarget() const {
    return {{"gameId", gameID_.lowerText()},
            {"eventId", eventID_},
            {"schoolId", schoolID_ ? schoolID_->lowerText() : ""}};
}

// Without a school only an unlisted event is accepted. With one, all three privacy values pass,
// but the state must be limited to ending.
bool YouTubeControlClient::holdsScope(const YouTubeControlState& state) const {
    const auto& privacy = state.privacy;
    if (!schoolID_) return privacy == "unlisted";
    return state.endOnly() &&
           (privacy == "public" || privacy == "unlisted" || privacy == "private");
}

// An unapproved state is returned to a per-event client without the event check, whereas a durable
// client needs approval, channel and stream every time.
YouTubeControlState YouTubeControlClient::decode(const std::string& body) const {
    YouTubeControlState state = decodeJson<YouTubeControlState>(body, replyLimit);
    if (state.approved && (state.eventId != eventID_ || !holdsScope(state))) {
        throw QuelvoError(otherEventText);
    }
    if (isDurable_ && !(state.approved && nonEmpty(state.channelId) && nonEmpty(state.streamId))) {
        throw QuelvoError(bindingUnverifiedText);
    }
    return state;
}

bool YouTubeControlClient::validApprovalURL(const Url& page, std::string_view requestID,
                                            const std::optional<Uuid>& schoolID) {
    if (!Uuid::parse(requestID) || page.scheme() != "https") return false;
    if (page.user() || page.password() || page.hasPortComponent() || page.fragment()) return false;
    if (!page.host() || !page.query()) return false;
    std::string host(youtube::teamSiteHost);
    std::string path = "/t/" + youtube::approvingTeamID.lowerText() + "/settings/youtube-control";
    std::vector<QueryItem> expected = {{"request", std::string(requestID)}};
    if (schoolID) {
        host = youtube::administrationHost;
        path = "/quelvo/youtube-control";
        expected.insert(expected.begin(), {"school", schoolID->lowerText()});
    }
    // Query items are compared in order and in full. With a school, "school=S&request=R" passes,
    // while the reverse order or a third item is refused.
    return *page.host() == host && page.path() == path && page.queryItems() == expected;
}

// Puts redactedText where the token would be, so the description never contains the secret.
std::string describe(const YouTubeControlClient& client) {
    return "YouTubeControlClient(event: " + client.eventID() +
           (client.isDurable() ? ", school-wide" : ", per-event") +
           ", token: " + std::string(redactedText) + ")";
}

}  // namespace quelvo
