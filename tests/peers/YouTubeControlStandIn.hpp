#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Uuid.hpp"
#include "peers/HttpsStandIn.hpp"

namespace quelvo::peers {

// The YouTube control endpoint under "/api/quelvo/youtube-control": an approval request answers
// with the page set here; status and transition answer from one event state, which a transition
// moves on to the state set for it. A reply can be held back until the test lets it go.
class YouTubeControlStandIn {
  public:
    static constexpr const char* endpointPath = "/api/quelvo/youtube-control";

    // The approval pages the service hands out: on the team site for the rehearsal (`query` is
    // what follows "?"), in the school administration for a school's game.
    static std::string teamApprovalPage(const std::string& query);
    static std::string schoolApprovalPage(const Uuid& school, const std::string& requestID);

    YouTubeControlStandIn();
    ~YouTubeControlStandIn();

    HttpsStandIn& http() { return http_; }
    const HttpsStandIn& http() const { return http_; }
    // The endpoint's address, for the client's connection.
    std::string base() const { return http_.url(endpointPath); }
    // Requests received on one route ("status", "device/transition", ...).
    std::size_t requestsTo(const std::string& route) const;
    std::vector<StandInRequest> received(const std::string& route) const;

    void approvalPage(const std::string& requestID, const std::string& page);
    void set(const nlohmann::json& state, int status = 200);
    void transitionTo(const nlohmann::json& state);
    // Holds the replies of "requests", "status" or "transition" until `release`.
    void hold(const std::string& what);
    void release();

  private:
    StandInReply current();
    StandInReply held(const std::string& what, StandInReply reply);

    std::mutex mutex_;
    std::condition_variable released_;
    nlohmann::json request_;
    std::string state_ = R"({"approved": false})";
    int status_ = 200;
    std::optional<nlohmann::json> next_;
    std::string holding_;
    // Last, so that it stops before anything its handlers use goes.
    HttpsStandIn http_;
};

}  // namespace quelvo::peers
