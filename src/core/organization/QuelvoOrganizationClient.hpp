#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "games/GameSession.hpp"
#include "health/QuelvoHealthPolicy.hpp"
#include "health/QuelvoHealthReceipt.hpp"
#include "health/QuelvoHealthReport.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationPending.hpp"
#include "organization/QuelvoOrganizationService.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"
#include "scoring/QuelvoScoringCommand.hpp"
#include "scoring/QuelvoScoringLease.hpp"
#include "scoring/QuelvoScoringResult.hpp"
#include "scoring/QuelvoScoringSnapshot.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

// Carries out one request of the client and hands back the reply, or fails.
using QuelvoOrganizationTransport = HttpsExchange;

// The HTTPS client of the organization service for one server origin and one organization. It
// keeps no state between requests; every endpoint goes through `post`, which makes exactly one
// attempt and never retries. Lives on the main executor; only the transfer runs elsewhere. The
// client must outlive the tasks its operations return.
class QuelvoOrganizationClient final : public QuelvoOrganizationService {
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

    static constexpr std::size_t longestDeviceName = 80;
    // How far ahead an approval request may expire, in seconds.
    static constexpr double approvalLifetime = 605;
    static constexpr std::chrono::seconds longestGamesWindow{2'678'400};
    static constexpr int gamesRequestBudget = 31;
    // A too-busy window of this length or shorter is not split.
    static constexpr std::chrono::seconds shortestSplitWindow{60};
    static constexpr std::size_t gamesPageLimit = 50;
    // How far ahead a scoring lease may expire, in seconds.
    static constexpr double leaseLifetime = scoring::organizationLeaseLifetime;
    // The only health report policy this build follows.
    static constexpr std::int64_t healthIntervalSeconds = 60;
    static constexpr std::int64_t healthRetentionDays = 30;
    static constexpr std::size_t largestHealthReport = 16;

    // The normalised origin.
    const Url& server() const override { return server_; }
    const QuelvoOrganizationBinding& binding() const override { return binding_; }
    const WallClock& now() const { return *now_; }

    // Throws the credential's own RelayDeviceVaultError (invalidCredential) when it breaks a
    // rule, and RelayPairingFailure (unauthorized) when it names another server or organization.
    void check(const QuelvoOrganizationCredential& credential) const;

    // The token of `credential` when it passes `check` and grants `capability`, else
    // RelayPairingFailure (unauthorized): a token never goes to an origin it was not issued for.
    Secret bearerToken(const QuelvoOrganizationCredential& credential,
                       std::optional<QuelvoOrganizationCapability> capability) const;

    // Whether `name`, once trimmed, may be sent as this device's name: 1 to 80 characters with
    // no control or format character.
    static bool isValidDeviceName(std::string_view name);

    // Asks for this device's approval under `name` (trimmed, 1 to 80 characters). A bad name or
    // capability list fails with invalidResponse before any request, as does a pending reply
    // with a malformed ticket or code, an expiry outside 605 s, or other capabilities.
    Task<QuelvoOrganizationPending> begin(
        std::string name, QuelvoOrganizationCapabilities capabilities) const override;
    // As `begin`, under `credential`, asking again for at least what it holds.
    Task<QuelvoOrganizationPending> upgrade(
        QuelvoOrganizationCredential credential, std::string name,
        QuelvoOrganizationCapabilities capabilities) const override;
    // Nothing while the request still waits; the new credential once it is approved. A request
    // whose time ran out is refused before it is sent.
    Task<std::optional<QuelvoOrganizationCredential>> claim(
        QuelvoOrganizationPending pending) const override;
    Task<void> acknowledge(QuelvoOrganizationCredential credential) const override;
    Task<QuelvoOrganizationStatus> status(QuelvoOrganizationCredential credential) const override;

    // The games starting in [from, until), sorted by `startsAt` text, then upper-case event id.
    // A window the service finds too busy is halved, within 31 requests per call; a failure
    // anywhere fails the whole call.
    Task<std::vector<QuelvoOrganizationGame>> games(QuelvoOrganizationCredential credential,
                                                    SystemTime from,
                                                    SystemTime until) const override;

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

    // A lease for another game, with a malformed token or expiring outside 125 s fails with
    // invalidResponse.
    Task<QuelvoScoringLease> lease(QuelvoOrganizationCredential credential,
                                   Uuid gameID) const override;
    // Sends the command's own bytes under `lease`; a lease that ran out, is malformed or is for
    // another game is unauthorized and sends nothing.
    Task<QuelvoScoringResult> execute(QuelvoScoringLease lease,
                                      QuelvoScoringCommand command) const override;
    Task<QuelvoScoringSnapshot> snapshot(QuelvoOrganizationCredential credential,
                                         Uuid gameID) const override;
    // A policy with another interval than 60 s or another retention than 30 days fails with
    // invalidResponse.
    Task<QuelvoHealthPolicy> healthPolicy(QuelvoOrganizationCredential credential) const;
    // Sends `report` under {"binding", "report"}. A credential without broadcast control or a
    // report of more than 16 points is unauthorized and sends nothing.
    Task<QuelvoHealthReceipt> uploadHealth(QuelvoOrganizationCredential credential,
                                           QuelvoHealthReport report) const;
    // The game session of the service's assignment for a school's game. Without NFHS permission
    // only the schools of the built-in private broadcasts are asked for one.
    Task<GameSession> broadcast(QuelvoOrganizationCredential credential, Uuid gameID,
                                bool allowNFHS) const;

  private:
    std::string gameBody(const Uuid& gameID) const;
    Task<QuelvoOrganizationPending> requestApproval(
        std::string name, QuelvoOrganizationCapabilities capabilities,
        std::optional<QuelvoOrganizationCredential> credential) const;
    bool expiresWithin(double expiresAt, double seconds) const;
    Task<std::vector<QuelvoOrganizationGame>> gamePages(
        const QuelvoOrganizationCredential& credential, SystemTime from, SystemTime until,
        int& requestsRemaining) const;
    Task<std::vector<QuelvoOrganizationGame>> gamePage(
        const QuelvoOrganizationCredential& credential, SystemTime from, SystemTime until) const;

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
