/*
 * Answers the organization service's HTTPS routes with canned JSON, so that a test can play
 * through pairing, approval, status and catalog requests. The constructor registers a default for
 * each route: a ticket and code, a pending claim, three granted capabilities, an acknowledgement
 * and an empty catalog. A test then calls the setters to register another answer for a route. The
 * replies are built from the same constants and binding, so the device ID in an approval matches
 * the one in the status.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "peers/HttpsStandIn.hpp"

namespace quelvo::peers {

// Replies in turn; the last one again once the others are used.
class ReplySequence {
  public:
    // The list has to hold at least one reply, because next() takes the front one without
    // checking.
    explicit ReplySequence(std::vector<StandInReply> replies)
        : replies_(replies.begin(), replies.end()) {}
    // Given A and B, the calls return A, B, B and so on, as the last entry is never removed. The
    // lock makes reading and removing one step, so two requests at the same time cannot both use
    // up the same entry.
    StandInReply next() {
        std::lock_guard lock(mutex_);
        StandInReply reply = replies_.front();
        if (replies_.size() > 1) replies_.pop_front();
        return reply;
    }

  private:
    std::mutex mutex_;
    std::deque<StandInReply> replies_;
};

// The organization service on loopback for one organization: approval codes, their claims, the
// approval's status and acknowledgement, and the games catalog, each as the test sets it.
class OrganizationServiceStandIn {
  public:
    static constexpr const char* code = "0123456789AB";
    static constexpr const char* deviceID = "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D";
    static inline const std::string tokenBody = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
    // Built from tokenBody, which therefore has to stay declared above it. ticket() uses the same
    // body, so the two values differ only in their prefix.
    static inline const std::string deviceToken =
        std::string(organization::deviceTokenPrefix) + tokenBody;

    // Codes expire 600 s after `nowMilliseconds`; claims answer "pending" until told otherwise.
    OrganizationServiceStandIn(QuelvoOrganizationBinding binding, double nowMilliseconds)
        : binding_(binding), expiresAt_(nowMilliseconds + 600'000) {
        for (const char* function : {"pair/begin", "device/upgrade"}) {
            // Both routes share this handler, which reaches expiresAt_ through `this`, so the
            // object has to stay where it was constructed while requests arrive.
            https.on("POST", path(function), [this](const StandInRequest& request) {
                // The capabilities are echoed from the request, not fixed, so the request body has
                // to be JSON with a "capabilities" entry.
                const nlohmann::json asked = nlohmann::json::parse(request.body);
                return StandInReply::json(nlohmann::json{
                    {"ticket", ticket()},
                    {"code", code},
                    {"expiresAt", expiresAt_},
                    {"capabilities",
                     asked["capabilities"]}}.dump());
            });
        }
        claimsAnswer({pending()});
        statusGrants({"games.read", "branding.read", "scorekeeping"});
        https.on("POST", path("device/acknowledge"),
                 StandInReply::json(R"({"acknowledged":true})"));
        catalogLists(nlohmann::json::array());
    }

    // Takes the short name, such as "pair/claim", and puts the common prefix before it; routes and
    // requestsTo() both go through here, so they cannot drift apart.
    static std::string path(const std::string& function) {
        return "/functions/v1/quelvo-connections/" + function;
    }
    static std::string ticket() {
        return std::string(organization::approvalTicketPrefix) + tokenBody;
    }
    static StandInReply pending() { return StandInReply::json(R"({"status":"pending"})"); }
    // The defaults equal what the constructor gives to statusGrants(); a test that approves fewer
    // capabilities has to call that too if the status should agree.
    StandInReply approved(std::vector<std::string> capabilities = {"games.read", "branding.read",
                                                                   "scorekeeping"}) const {
        return StandInReply::json(nlohmann::json{
            {"status", "approved"},
            {"token", deviceToken},
            {"deviceId", deviceID},
            {"binding", toJson(binding_)},
            {"capabilities",
             capabilities}}.dump());
    }

    // Claims get these replies in turn, and the last one from then on.
    void claimsAnswer(std::vector<StandInReply> replies) {
        // The handler holds the sequence by shared pointer, because a ReplySequence with its mutex
        // cannot be copied and copies of the handler have to advance the same queue. Each call
        // here starts a new sequence from its first reply.
        auto sequence = std::make_shared<ReplySequence>(std::move(replies));
        https.on("POST", path("pair/claim"),
                 [sequence](const StandInRequest&) { return sequence->next(); });
    }
    void statusGrants(std::vector<std::string> capabilities) {
        https.on("POST", path("device/status"),
                 StandInReply::json(nlohmann::json{
                     {"deviceId", deviceID},
                     {"binding", toJson(binding_)},
                     {"capabilities", capabilities},
                     {"organization",
                      "Northside High"}}.dump()));
    }
    // The body is turned into text now, so changing the caller's `games` later has no effect on
    // the reply.
    void catalogLists(nlohmann::json games) {
        https.on("POST", path("catalog/games"), StandInReply::json(games.dump()));
    }
    void catalogFails(int status) {
        https.on("POST", path("catalog/games"), StandInReply::json("{}", status));
    }
    std::size_t requestsTo(const std::string& function) const {
        return https.requestsTo(path(function)).size();
    }

    HttpsStandIn https;

  private:
    QuelvoOrganizationBinding binding_;
    double expiresAt_;
};

}  // namespace quelvo::peers
