/*
 * Gets this device approved by an organization's server and then fetches games, scores, health
 * policy and broadcasts for it. An operation checks its arguments, builds a JSON body, awaits post
 * and compares the decoded reply with what was asked before handing it on. Approval has an order:
 * begin or upgrade gives a pending request, claim turns it into a credential, and later calls
 * present that credential. Scoring commands go out under a lease instead. Origin and binding are
 * fixed at construction, and credentials are held against both.
 */
#include "organization/QuelvoOrganizationClient.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/JsonWriter.hpp"
#include "base/OrganizationSecret.hpp"
#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoPrivateBroadcast.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelayPairingError.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

namespace {

[[noreturn]] void refuse(RelayPairingError error) {
    throw RelayPairingFailure(error);
}

// The condition is worked out before the call, so a test that depends on an earlier one must
// follow it in the same && chain or in a later call.
void refuseUnless(bool condition, RelayPairingError error) {
    if (!condition) refuse(error);
}

// Keeps the order and any repeats of the list. Starting from an explicit array makes an empty list
// come out as [] where a default json value would be null.
nlohmann::json rawValues(const QuelvoOrganizationCapabilities& capabilities) {
    nlohmann::json raw = nlohmann::json::array();
    for (const QuelvoOrganizationCapability capability : capabilities) {
        raw.push_back(rawValue(capability));
    }
    return raw;
}

// Applied when a pending request arrives and again when claim sends its ticket, because the caller
// holds the request in between.
bool validTicket(const Secret& ticket) {
    return validOrganizationSecret(ticket.reveal(), organization::approvalTicketPrefix);
}

bool validLeaseToken(const Secret& token) {
    return scoring::validToken(token, scoring::leaseTokenPrefix);
}

// Exactly 12 upper-case hexadecimal digits: "0A1B2C3D4E5F" passes, while a lower-case letter, a
// separator or a thirteenth digit fails.
bool validApprovalCode(std::string_view code) {
    return code.size() == 12 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

// The claim reply: "pending" carries nothing else, "approved" the credential's parts.
struct ClaimReply {
    // Stays plain text so that claim can match the two words it knows and refuse any other.
    std::string status;
    std::optional<Secret> token;
    std::optional<Uuid> deviceId;
    std::optional<QuelvoOrganizationBinding> binding;
    std::optional<QuelvoOrganizationCapabilities> capabilities;
};

struct AcknowledgementReply {
    // An answer of false decodes without error; acknowledge is what turns it into a failure.
    bool acknowledged = false;
};

// Compares the starts as text, not as instants, so the order is chronological as long as the texts
// share one format. The event id settles equal starts, which keeps the result independent of the
// order in the reply.
bool gameOrder(const QuelvoOrganizationGame& a, const QuelvoOrganizationGame& b) {
    if (a.startsAt != b.startsAt) return a.startsAt < b.startsAt;
    return a.eventId.upperText() < b.eventId.upperText();
}

void sortGames(std::vector<QuelvoOrganizationGame>& games) {
    std::stable_sort(games.begin(), games.end(), gameOrder);
}

// Used on each page and again on the joined list: two pages can each be free of repeats and still
// share an event.
bool repeatsNoEvent(const std::vector<QuelvoOrganizationGame>& games) {
    std::set<Uuid> seen;
    for (const QuelvoOrganizationGame& game : games) {
        if (!seen.insert(game.eventId).second) return false;
    }
    return true;
}

// Longest texts of a catalog game, in user-perceived characters.
constexpr std::size_t longestGameText = 160;
constexpr std::size_t longestSport = 60;
constexpr std::size_t longestLevel = 80;

// Absence is accepted; a text that is present has to pass the same display check as the required
// ones.
bool optionalText(const std::optional<std::string>& text, std::size_t limit) {
    return !text || text::isDisplayText(*text, limit);
}

// The window is half open: from 10:00 until 11:00, a game at 10:00 passes and one at 11:00 does
// not. gamePages needs this so that a game on the boundary of two halves belongs to one of them. A
// start that date() cannot read fails the game, which is why it is tested before it is
// dereferenced.
bool validGame(const QuelvoOrganizationGame& game, SystemTime from, SystemTime until) {
    const std::optional<SystemTime> start = game.date();
    return start && *start >= from && *start < until &&
           text::isDisplayText(game.title, longestGameText) &&
           text::isDisplayText(game.homeTeam, longestGameText) &&
           text::isDisplayText(game.awayTeam, longestGameText) &&
           text::isDisplayText(game.sport, longestSport) &&
           optionalText(game.level, longestLevel) && optionalText(game.venue, longestGameText);
}

// The mean of the two times, rounded down to the millisecond.
SystemTime midpoint(SystemTime from, SystemTime until) {
    // Halves the distance, since two time points cannot be added. A window of 60.001 s has its
    // middle at 30.0005 s, which becomes 30.000 s; the bound written into the request in
    // milliseconds is then the same one validGame compares with.
    return std::chrono::floor<std::chrono::milliseconds>(from + (until - from) / 2);
}

}  // namespace

template <>
struct JsonDecode<ClaimReply> {
    static ClaimReply decode(const JsonNode& node) {
        const JsonObjectReader object = node.object();
        // The braces fill ClaimReply by position, so this order must follow its fields. Only the
        // status is required here; claim decides which of the others must be present for each
        // status.
        return {object.required<std::string>("status"), object.optional<Secret>("token"),
                object.optional<Uuid>("deviceId"),
                object.optional<QuelvoOrganizationBinding>("binding"),
                object.optional<QuelvoOrganizationCapabilities>("capabilities")};
    }
};

template <>
struct JsonDecode<AcknowledgementReply> {
    static AcknowledgementReply decode(const JsonNode& node) {
        return {node.object().required<bool>("acknowledged")};
    }
};

QuelvoOrganizationTransport QuelvoOrganizationClient::defaultTransport(HttpsTransport& transport,
                                                                       Executor& main) {
    // The returned function holds references, so both the transport and the executor must outlive
    // any client that keeps it.
    return [&transport, &main](HttpsRequest request) {
        return BoundedHTTPTransfer::send(transport, main, std::move(request), transferTimeout,
                                         transferLimit);
    };
}

// The server goes through originURL first, so server_ holds the normalised form, whose text check
// compares with a credential's serverOrigin.
QuelvoOrganizationClient::QuelvoOrganizationClient(const Url& server,
                                                   QuelvoOrganizationBinding binding,
                                                   QuelvoOrganizationTransport transport,
                                                   const WallClock& now)
    : server_(RelayDeviceVault::originURL(server)),
      binding_(binding),
      transport_(std::move(transport)),
      now_(&now) {}

void QuelvoOrganizationClient::check(const QuelvoOrganizationCredential& credential) const {
    // Comes first so that a malformed credential is reported as such and not as one for another
    // server.
    credential.validate();
    refuseUnless(credential.serverOrigin == server_.text() && credential.binding == binding_,
                 RelayPairingError::unauthorized);
}

Secret QuelvoOrganizationClient::bearerToken(
    const QuelvoOrganizationCredential& credential,
    std::optional<QuelvoOrganizationCapability> capability) const {
    check(credential);
    // With nullopt no particular capability is needed, just a credential that passes check;
    // healthPolicy asks this way.
    refuseUnless(!capability || credential.holds(*capability), RelayPairingError::unauthorized);
    return credential.token;
}

bool QuelvoOrganizationClient::isValidDeviceName(std::string_view name) {
    // Measures the trimmed name, so 80 letters with spaces around them pass. requestApproval trims
    // again when it builds the body, so the text judged is the text sent.
    return text::isDisplayText(text::trimmed(name), longestDeviceName);
}

bool QuelvoOrganizationClient::expiresWithin(double expiresAt, double seconds) const {
    // Reads the clock on each call: the same expiry can pass when a reply arrives and fail when it
    // is used later.
    return scoring::expiresWithin(expiresAt, seconds, now_->now());
}

Task<QuelvoOrganizationPending> QuelvoOrganizationClient::begin(
    std::string name, QuelvoOrganizationCapabilities capabilities) const {
    return requestApproval(std::move(name), std::move(capabilities), std::nullopt);
}

Task<QuelvoOrganizationPending> QuelvoOrganizationClient::upgrade(
    QuelvoOrganizationCredential credential, std::string name,
    QuelvoOrganizationCapabilities capabilities) const {
    check(credential);
    // The new list must name everything already held. A device holding games.read and scorekeeping
    // that asks for scorekeeping and youtube.end fails on games.read, with nothing sent. Asking
    // for exactly the held set passes.
    for (const QuelvoOrganizationCapability held : credential.capabilities) {
        refuseUnless(
            std::find(capabilities.begin(), capabilities.end(), held) != capabilities.end(),
            RelayPairingError::invalidResponse);
    }
    Task<QuelvoOrganizationPending> approval =
        requestApproval(std::move(name), std::move(capabilities), std::move(credential));
    co_return co_await std::move(approval);
}

Task<QuelvoOrganizationPending> QuelvoOrganizationClient::requestApproval(
    std::string name, QuelvoOrganizationCapabilities capabilities,
    std::optional<QuelvoOrganizationCredential> credential) const {
    // Repeats have to be stopped here: sameCapabilities is false for a list with repeats, so such
    // a request would go out and then have even a matching reply refused.
    refuseUnless(
        isValidDeviceName(name) && !capabilities.empty() && repeatsNoCapability(capabilities),
        RelayPairingError::invalidResponse);
    const nlohmann::json body = {{"name", text::trimmed(name)},
                                 {"capabilities", rawValues(capabilities)},
                                 {"binding", toJson(binding_)}};
    // The credential decides token and path together: with one, device/upgrade under its token;
    // without one, pair/begin and no Authorization header.
    std::optional<Secret> token;
    if (credential) token = credential->token;
    Task<QuelvoOrganizationPending> sent = post<QuelvoOrganizationPending>(
        credential ? "device/upgrade" : "pair/begin", std::move(token), body.dump());
    QuelvoOrganizationPending pending = co_await std::move(sent);
    // The set of capabilities must match, not their order. Asked for games.read and scorekeeping,
    // a reply naming them the other way round passes and one with scorekeeping alone fails.
    refuseUnless(validTicket(pending.ticket) && validApprovalCode(pending.code) &&
                     expiresWithin(pending.expiresAt, approvalLifetime) &&
                     !pending.capabilities.empty() &&
                     sameCapabilities(pending.capabilities, capabilities),
                 RelayPairingError::invalidResponse);
    co_return pending;
}

Task<std::optional<QuelvoOrganizationCredential>> QuelvoOrganizationClient::claim(
    QuelvoOrganizationPending pending) const {
    // Time may have passed since the request was made, so ticket, expiry and list are tested anew.
    // The code is left out because a claim does not send it.
    refuseUnless(validTicket(pending.ticket) &&
                     expiresWithin(pending.expiresAt, approvalLifetime) &&
                     !pending.capabilities.empty() && repeatsNoCapability(pending.capabilities),
                 RelayPairingError::invalidResponse);
    // The ticket travels as the bearer token, and the body is the default {}.
    Task<ClaimReply> sent = post<ClaimReply>("pair/claim", pending.ticket);
    ClaimReply reply = co_await std::move(sent);
    if (reply.status == "pending") {
        refuseUnless(!reply.token && !reply.deviceId && !reply.binding && !reply.capabilities,
                     RelayPairingError::invalidResponse);
        // Waiting is not a failure: the same pending request passes the tests above until its
        // expiry, so the caller can claim again.
        co_return std::nullopt;
    }
    // Each optional is tested before it is dereferenced, and && stops at the first false, so the
    // order matters. A status other than the two known words also ends here, as does an approval
    // for fewer or more capabilities than were asked for.
    refuseUnless(reply.status == "approved" && reply.token && reply.deviceId && reply.binding &&
                     *reply.binding == binding_ && reply.capabilities &&
                     !reply.capabilities->empty() &&
                     sameCapabilities(*reply.capabilities, pending.capabilities),
                 RelayPairingError::invalidResponse);
    // Origin and binding are the client's own, the same pair that check compares later. The moves
    // take the list and token out of reply, so nothing may read them afterwards.
    co_return QuelvoOrganizationCredential::make(server_, binding_, *reply.deviceId,
                                                 std::move(*reply.capabilities),
                                                 std::move(*reply.token));
}

// Taken by value so that the credential lives in the coroutine's frame; a reference could dangle
// if the caller's object went away during the transfer.
Task<void> QuelvoOrganizationClient::acknowledge(QuelvoOrganizationCredential credential) const {
    check(credential);
    Task<AcknowledgementReply> sent =
        post<AcknowledgementReply>("device/acknowledge", credential.token);
    const AcknowledgementReply reply = co_await std::move(sent);
    refuseUnless(reply.acknowledged, RelayPairingError::invalidResponse);
}

Task<QuelvoOrganizationStatus> QuelvoOrganizationClient::status(
    QuelvoOrganizationCredential credential) const {
    check(credential);
    Task<QuelvoOrganizationStatus> sent =
        post<QuelvoOrganizationStatus>("device/status", credential.token);
    QuelvoOrganizationStatus status = co_await std::move(sent);
    // The service may report fewer capabilities than the credential holds, but no others. With
    // games.read and scorekeeping held, games.read alone passes and youtube.end does not; an empty
    // list passes, since all_of is true for it.
    const bool withinCredential =
        std::all_of(status.capabilities.begin(), status.capabilities.end(),
                    [&](QuelvoOrganizationCapability each) { return credential.holds(each); });
    refuseUnless(
        status.deviceId == credential.deviceId && status.binding == binding_ &&
            repeatsNoCapability(status.capabilities) && withinCredential &&
            text::isDisplayText(status.organization, organization::maximumOrganizationNameLength),
        RelayPairingError::invalidResponse);
    co_return status;
}

// Lease, snapshot and broadcast share this body, so a changed key affects all three requests.
std::string QuelvoOrganizationClient::gameBody(const Uuid& gameID) const {
    return nlohmann::json{{"binding", toJson(binding_)}, {"gameId", gameID.lowerText()}}.dump();
}

Task<QuelvoScoringLease> QuelvoOrganizationClient::lease(QuelvoOrganizationCredential credential,
                                                         Uuid gameID) const {
    // Runs before the request is built, so a credential without scorekeeping fails with nothing
    // sent.
    Secret token = bearerToken(credential, QuelvoOrganizationCapability::scorekeeping);
    Task<QuelvoScoringLease> sent =
        post<QuelvoScoringLease>("scoring/session", std::move(token), gameBody(gameID));
    QuelvoScoringLease lease = co_await std::move(sent);
    // execute matches a command against lease.gameId, so a lease for a game other than the one
    // asked for has to be stopped here.
    refuseUnless(lease.gameId == gameID && validLeaseToken(lease.token) &&
                     expiresWithin(lease.expiresAt, leaseLifetime),
                 RelayPairingError::invalidResponse);
    co_return lease;
}

Task<QuelvoScoringResult> QuelvoOrganizationClient::execute(QuelvoScoringLease lease,
                                                            QuelvoScoringCommand command) const {
    // No credential takes part: the lease token alone authorises the command, and neither check
    // nor bearerToken runs. The expiry is tested again because a lease that was good on arrival
    // may have run out since.
    refuseUnless(lease.gameId == command.gameID && validLeaseToken(lease.token) &&
                     expiresWithin(lease.expiresAt, leaseLifetime),
                 RelayPairingError::unauthorized);
    Task<QuelvoScoringResult> sent =
        post<QuelvoScoringResult>("scoring/command", lease.token, command.data);
    QuelvoScoringResult result = co_await std::move(sent);
    // The result is judged against the command that caused it, so command must still be intact
    // here; post is therefore given command.data without a move.
    result.validate(command);
    co_return result;
}

Task<QuelvoScoringSnapshot> QuelvoOrganizationClient::snapshot(
    QuelvoOrganizationCredential credential, Uuid gameID) const {
    Secret token = bearerToken(credential, QuelvoOrganizationCapability::scorekeeping);
    Task<QuelvoScoringSnapshot> sent =
        post<QuelvoScoringSnapshot>("scoring/snapshot", std::move(token), gameBody(gameID));
    QuelvoScoringSnapshot snapshot = co_await std::move(sent);
    refuseUnless(snapshot.game().id == gameID, RelayPairingError::invalidResponse);
    co_return snapshot;
}

Task<QuelvoHealthPolicy> QuelvoOrganizationClient::healthPolicy(
    QuelvoOrganizationCredential credential) const {
    Secret token = bearerToken(credential, std::nullopt);
    const std::string body = nlohmann::json{{"binding", toJson(binding_)}}.dump();
    Task<QuelvoHealthPolicy> sent =
        post<QuelvoHealthPolicy>("health/policy", std::move(token), body);
    QuelvoHealthPolicy policy = co_await std::move(sent);
    // Both values must match exactly, so a caller that gets a policy back can rely on the two
    // constants.
    refuseUnless(policy.intervalSeconds == healthIntervalSeconds &&
                     policy.retentionDays == healthRetentionDays,
                 RelayPairingError::invalidResponse);
    co_return policy;
}

Task<QuelvoHealthReceipt> QuelvoOrganizationClient::uploadHealth(
    QuelvoOrganizationCredential credential, QuelvoHealthReport report) const {
    Secret token = bearerToken(credential, QuelvoOrganizationCapability::broadcastControl);
    // An empty report passes this test and is sent.
    refuseUnless(report.samples.size() <= largestHealthReport, RelayPairingError::unauthorized);
    // ordered_json writes keys in the order they were added, where plain nlohmann::json sorts
    // them, so binding is written before report.
    nlohmann::ordered_json body;
    body["binding"] = nlohmann::ordered_json(toJson(binding_));
    body["report"] = toJson(report);
    Task<QuelvoHealthReceipt> sent =
        post<QuelvoHealthReceipt>("health/upload", std::move(token), writeJson(body));
    co_return co_await std::move(sent);
}

Task<GameSession> QuelvoOrganizationClient::broadcast(QuelvoOrganizationCredential credential,
                                                      Uuid gameID, bool allowNFHS) const {
    Secret token = bearerToken(credential, QuelvoOrganizationCapability::broadcastControl);
    // The binding must be a school's whatever allowNFHS says. The flag only skips the second test,
    // which otherwise must accept this school and game before a request is made.
    refuseUnless(binding_.kind == QuelvoOrganizationBinding::Kind::schools &&
                     (allowNFHS ||
                      QuelvoPrivateBroadcast::allowsYouTubeAssignment(binding_.resourceId, gameID)),
                 RelayPairingError::unauthorized);
    // This reply is read with snake_case keys; the other endpoints use the default, asWritten.
    Task<QuelvoPrivateBroadcast::Assignment> sent = post<QuelvoPrivateBroadcast::Assignment>(
        "broadcast/assignment", std::move(token), gameBody(gameID), JsonKeys::snakeCase);
    const QuelvoPrivateBroadcast::Assignment assignment = co_await std::move(sent);
    co_return assignment.session(gameID, binding_.resourceId, allowNFHS);
}

Task<std::vector<QuelvoOrganizationGame>> QuelvoOrganizationClient::games(
    QuelvoOrganizationCredential credential, SystemTime from, SystemTime until) const {
    // Called for its checks alone, and the token it returns is dropped. gamePages and gamePage use
    // the credential without testing it, so this line is what keeps a foreign or insufficient one
    // from being sent.
    bearerToken(credential, QuelvoOrganizationCapability::gamesRead);
    // The longest window, 2,678,400 s, is 31 days. Exactly 31 days passes; an empty or reversed
    // window does not.
    refuseUnless(until > from && until - from <= longestGamesWindow,
                 RelayPairingError::unauthorized);
    // One counter for the whole call, passed down by reference. It stays valid because this
    // coroutine awaits the pages before it ends.
    int requestsRemaining = gamesRequestBudget;
    Task<std::vector<QuelvoOrganizationGame>> pages =
        gamePages(credential, from, until, requestsRemaining);
    std::vector<QuelvoOrganizationGame> games = co_await std::move(pages);
    refuseUnless(repeatsNoEvent(games), RelayPairingError::invalidResponse);
    sortGames(games);
    co_return games;
}

Task<std::vector<QuelvoOrganizationGame>> QuelvoOrganizationClient::gamePages(
    const QuelvoOrganizationCredential& credential, SystemTime from, SystemTime until,
    int& requestsRemaining) const {
    // Counts requests, not windows in the result. Splitting evenly down to sixteen windows costs 1
    // + 2 + 4 + 8 + 16 = 31 requests; if one of those sixteen is still too busy, the next call
    // stops here before sending.
    if (requestsRemaining <= 0) throw QuelvoScheduleFailure(QuelvoScheduleError::rangeTooBusy);
    --requestsRemaining;
    // The page must be awaited inside the try, or its failure would miss the handler. The split
    // comes after the handler because C++ allows no co_await within one. Failures of the nested
    // calls are thus not caught here and end the whole call.
    try {
        Task<std::vector<QuelvoOrganizationGame>> page = gamePage(credential, from, until);
        co_return co_await std::move(page);
    } catch (const QuelvoScheduleFailure&) {
        // A 90 s window is split into two of 45 s; if one of those is too busy as well, its
        // failure goes up to the caller.
        if (until - from <= shortestSplitWindow) throw;
    }
    // Too busy: each half on the same budget; a game at the midpoint is the second half's.
    const SystemTime middle = midpoint(from, until);
    // The second half starts after the first has finished, so it gets whatever budget the first
    // left over.
    Task<std::vector<QuelvoOrganizationGame>> firstHalf =
        gamePages(credential, from, middle, requestsRemaining);
    std::vector<QuelvoOrganizationGame> games = co_await std::move(firstHalf);
    Task<std::vector<QuelvoOrganizationGame>> secondHalf =
        gamePages(credential, middle, until, requestsRemaining);
    std::vector<QuelvoOrganizationGame> later = co_await std::move(secondHalf);
    games.insert(games.end(), std::make_move_iterator(later.begin()),
                 std::make_move_iterator(later.end()));
    co_return games;
}

Task<std::vector<QuelvoOrganizationGame>> QuelvoOrganizationClient::gamePage(
    const QuelvoOrganizationCredential& credential, SystemTime from, SystemTime until) const {
    const nlohmann::json body = {{"binding", toJson(binding_)},
                                 {"from", formatInternetDateMilliseconds(from)},
                                 {"until", formatInternetDateMilliseconds(until)}};
    Task<std::vector<QuelvoOrganizationGame>> sent =
        post<std::vector<QuelvoOrganizationGame>>("catalog/games", credential.token, body.dump());
    std::vector<QuelvoOrganizationGame> page = co_await std::move(sent);
    // A page of exactly 50 games passes as complete. The count does not cause a split; that takes
    // the QuelvoScheduleFailure acceptedBody throws for a 400. A single game outside the window or
    // with an unfit text fails the page.
    refuseUnless(page.size() <= gamesPageLimit && repeatsNoEvent(page) &&
                     std::all_of(page.begin(), page.end(),
                                 [&](const auto& game) { return validGame(game, from, until); }),
                 RelayPairingError::invalidResponse);
    sortGames(page);
    co_return page;
}

HttpsRequest QuelvoOrganizationClient::request(std::string_view path,
                                               const std::optional<Secret>& token,
                                               std::string body) const {
    HttpsRequest request;
    request.method = HttpsMethod::post;
    request.url = server_.appendingPath(std::string(functionPrefix) + std::string(path)).text();
    request.body = std::move(body);
    // Part of the request itself, so a custom transport sees it too; defaultTransport passes its
    // own transferTimeout of 20 s in addition.
    request.totalDeadline = std::chrono::seconds(60);
    request.headers.add("Content-Type", "application/json");
    // The token leaves its Secret here and stands in the headers as plain text, so the request
    // should not be logged.
    if (token) request.headers.add("Authorization", "Bearer " + token->reveal());
    return request;
}

std::size_t QuelvoOrganizationClient::replyLimitFor(std::string_view path) {
    // exchange gives this same number to decodeJson, which keeps both limits in step. The snapshot
    // limit equals transferLimit, so raising it has no effect with the default transport unless
    // that rises too.
    return path == "scoring/snapshot" ? snapshotReplyLimit : replyLimit;
}

// Returns a reference into reply, which must outlive its use; exchange keeps the reply in its
// frame until decoding is done.
const std::string& QuelvoOrganizationClient::acceptedBody(std::string_view path,
                                                          const std::string& requestURL,
                                                          const HttpsReply& reply) {
    // Compared as exact text before status or body is looked at, so an answer from elsewhere, such
    // as after a redirect, is dropped whatever it says.
    if (reply.url != requestURL) refuse(RelayPairingError::invalidResponse);
    if (reply.status == 401 || reply.status == 403) refuse(RelayPairingError::unauthorized);
    // Must stand before the test for 200, which would report this 400 as unavailable and leave
    // gamePages nothing to split on.
    if (path == "catalog/games" && reply.status == 400) {
        throw QuelvoScheduleFailure(QuelvoScheduleError::rangeTooBusy);
    }
    if (reply.status != 200) refuse(RelayPairingError::unavailable);
    if (!reply.isExactlyJson()) refuse(RelayPairingError::invalidResponse);
    if (reply.body.size() > replyLimitFor(path)) refuse(RelayPairingError::invalidResponse);
    return reply.body;
}

}  // namespace quelvo
