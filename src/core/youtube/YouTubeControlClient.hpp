#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/LinuxPlaces.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"
#include "youtube/YouTubeControlRequest.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

// The HTTPS client of the YouTube control endpoint for one game and its event, either per event
// (a random token that an administrator approves on a web page) or school-wide (a remembered
// organization credential that may end the event). An immutable value: every operation is one
// exchange, decoded and verified before it is returned, never retried. Copies share the
// connection; the tasks an operation returns hold their own copy of the client.
class YouTubeControlClient {
  public:
    // Carries out one request and hands back the reply, or fails.
    using Transport = std::function<Task<HttpsReply>(HttpsRequest)>;
    struct Connection {
        // The control endpoint: every route is appended to it as one more path component.
        Url base;
        Transport transport;
    };

    static constexpr Nanoseconds timeout = std::chrono::seconds(55);
    // What is read of any reply; a larger one counts as the service being unavailable.
    static constexpr std::int64_t replyLimit = 65'536;
    // Longest text of the service's own that reaches the operator, in characters.
    static constexpr std::size_t longestServiceText = 300;

    static constexpr const char* unsupportedGameText =
        "YouTube controls require a supported school game or the Velkans rehearsal.";
    static constexpr const char* invalidEventText = "The assigned YouTube event is invalid.";
    static constexpr const char* randomFailedText = "Could not create a secure approval request.";
    static inline const std::string needsSchoolApprovalText =
        linuxPlaces::thisComputerAtStart + " needs school approval to end YouTube broadcasts.";
    static constexpr const char* rememberedApprovalText = "Manage remembered approval in Keldmoor.";
    static constexpr const char* unexpectedDestinationText =
        "Unexpected approval destination. Nothing was approved.";
    static constexpr const char* approveAgainText =
        "Approve YouTube control again. Current video output is unchanged.";
    static constexpr const char* unavailableText =
        "YouTube control is unavailable. Check Status before retrying; use YouTube Studio if "
        "needed.";
    static constexpr const char* otherEventText =
        "YouTube returned a different event or control scope. Control stopped.";
    static constexpr const char* bindingUnverifiedText =
        "YouTube event binding could not be verified. Check Status.";
    static constexpr const char* endingOnlyText =
        "School approval permits ending only. YouTube's existing start setting is unchanged.";
    static constexpr const char* checkBeforeEndingText =
        "Check YouTube status before ending this event.";

    // One bounded transfer per request on `transport`, resuming on `executor`; both must
    // outlive every task of the client. Without `base`, the deployment's control endpoint.
    static Connection connection(HttpsTransport& transport, Executor& executor,
                                 std::optional<Url> base = std::nullopt);

    // Validates and builds a client; a credential selects school-wide mode. Sends nothing.
    // Throws QuelvoError, or YouTubeApprovalExpired for a credential that does not qualify.
    static YouTubeControlClient make(const Uuid& gameID, std::string eventID,
                                     std::optional<Uuid> schoolID,
                                     const std::optional<QuelvoOrganizationCredential>& credential,
                                     Connection connection);

    bool isDurable() const { return isDurable_; }
    const std::string& eventID() const { return eventID_; }

    // Asks for a per-event approval; its page must be the expected one.
    Task<YouTubeControlRequest> begin() const;
    Task<YouTubeControlState> status() const;
    // Per-event mode ignores `expectedState`; school-wide mode ends only, from a verified state.
    Task<YouTubeControlState> transition(bool start,
                                         std::optional<YouTubeControlState> expectedState) const;
    // Withdraws a per-event approval; never fails, and sends nothing for a school-wide client.
    Task<void> revoke() const;

    static bool validApprovalURL(const Url& page, std::string_view requestID,
                                 const std::optional<Uuid>& schoolID);

  private:
    YouTubeControlClient(bool isDurable, Uuid gameID, std::optional<Uuid> schoolID,
                         std::string eventID, Secret token, Connection connection);

    static Task<YouTubeControlRequest> beginOn(YouTubeControlClient client);
    static Task<YouTubeControlState> statusOn(YouTubeControlClient client);
    static Task<YouTubeControlState> transitionOn(YouTubeControlClient client, bool start,
                                                  std::optional<YouTubeControlState> expected);
    static Task<void> revokeOn(YouTubeControlClient client);

    // One exchange: GET without a body, POST with one; the body of a 200 reply.
    Task<std::string> request(std::string path, std::optional<nlohmann::json> body) const;
    HttpsRequest httpsRequest(std::string_view path,
                              const std::optional<nlohmann::json>& body) const;
    nlohmann::json deviceTarget() const;
    // The reply as a state this client may act on.
    YouTubeControlState decode(const std::string& body) const;
    bool holdsScope(const YouTubeControlState& state) const;

    bool isDurable_;
    Uuid gameID_;
    std::optional<Uuid> schoolID_;
    std::string eventID_;
    Secret token_;
    Connection connection_;
};

// "YouTubeControlClient(event: <id>, school-wide, token: [redacted])".
std::string describe(const YouTubeControlClient& client);

}  // namespace quelvo
