#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpsStandIn.hpp"

namespace quelvo::peers {

// Both backends of the game service on one loopback HTTPS origin: the live-game table "games",
// the sports table "games_with_details" and the branding function, answering as the hosted
// backends do (rows as a JSON array, "eq." filters, snake_case keys). `answer` puts a recorded
// reply in place of a path's own answer.
class GameServiceStandIn {
  public:
    static constexpr const char* gamesPath = "/rest/v1/games";
    static constexpr const char* schoolEventsPath = "/rest/v1/games_with_details";
    static constexpr const char* brandingPath = "/functions/v1/broadcast-branding";

    GameServiceStandIn();

    void addGame(nlohmann::json row);
    void addSchoolEvent(nlohmann::json row);
    // The branding function's reply for the game named by the reply's "game_id".
    void setBranding(nlohmann::json reply);

    void answer(const std::string& method, const std::string& path, StandInReply reply);

    HttpsStandIn& http() { return http_; }
    const HttpsStandIn& http() const { return http_; }

  private:
    StandInReply rows(const StandInRequest& request, const std::vector<nlohmann::json>& table);
    StandInReply branding(const StandInRequest& request);

    std::mutex mutex_;
    std::vector<nlohmann::json> games_;
    std::vector<nlohmann::json> schoolEvents_;
    std::vector<nlohmann::json> brandings_;
    HttpsStandIn http_;
};

}  // namespace quelvo::peers
