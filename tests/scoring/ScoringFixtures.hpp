#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "base/Uuid.hpp"
#include "games/GameRows.hpp"
#include "games/GameSession.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo::testing {

// 43 characters of the token alphabet, after a prefix.
inline std::string scoringToken(std::string_view prefix, char fill = 'A') {
    return std::string(prefix) + std::string(42, fill) + "-";
}

inline std::string commandDocument(const Uuid& game, const Uuid& request,
                                   const std::string& action = "add-play") {
    return nlohmann::json{{"gameId", game.lowerText()},
                          {"requestId", request.upperText()},
                          {"action", action},
                          {"payload", {{"kind", "point"}}}}
        .dump();
}

// A loaded game of the team `owner`, with no school event.
inline GameSession teamGameSession(const Uuid& game, const Uuid& owner) {
    LiveGame live;
    live.id = game;
    live.teamId = owner;
    return {live, std::nullopt,
            PublishDestination::validated("rtmps://a.rtmps.youtube.com:443/live2", Secret("k"),
                                          false, BroadcastProvider::youtube),
            *Url::parse("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), std::nullopt};
}

// A build that keeps score for the team `owner` through this computer's approval for `scopeID`
// on `server`, or through the team's organization approval there.
inline nlohmann::json deviceScoringSettings(const std::string& scopeID, const Uuid& owner,
                                            const std::string& server) {
    return {{"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoScoringScopes", nlohmann::json::array({{{"scopeID", scopeID},
                                                            {"organization", "North High"},
                                                            {"kind", "teams"},
                                                            {"resourceID", owner.lowerText()},
                                                            {"server", server}}})}};
}
inline InfoDictionary deviceScoringInfo(const std::string& scopeID, const Uuid& owner,
                                        const std::string& server) {
    return InfoDictionary(deviceScoringSettings(scopeID, owner, server));
}
inline nlohmann::json organizationScoringSettings(const Uuid& owner, const std::string& server) {
    return {{"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoOrganizationScopes", nlohmann::json::array({{{"organization", "North High"},
                                                                 {"kind", "teams"},
                                                                 {"resourceID", owner.lowerText()},
                                                                 {"server", server}}})}};
}
inline InfoDictionary organizationScoringInfo(const Uuid& owner, const std::string& server) {
    return InfoDictionary(organizationScoringSettings(owner, server));
}

// A local game of `sport` as the local scoring store is given it.
inline nlohmann::json localGameRecord(const std::string& sport, const std::string& id) {
    return {{"id", id},
            {"title", "Lions vs Bears"},
            {"sport", sport},
            {"team_id", "11111111-2222-4333-8444-555555555555"},
            {"team", {{"id", "11111111-2222-4333-8444-555555555555"}, {"name", "Lions"}}},
            {"opponent", "Bears"},
            {"level", "Varsity"},
            {"location", "Main Gym"},
            {"start_time", "2026-12-31T18:00:00Z"},
            {"is_home_game", true},
            {"season", "local"},
            {"share_url", ""},
            {"created_at", "2026-12-30T10:00:00Z"}};
}

// A game row as a snapshot carries it: no streaming secrets.
inline nlohmann::json snapshotGameRow(const Uuid& game) {
    nlohmann::json row = liveGameRow();
    row["id"] = game.lowerText();
    for (const char* key : {"broadcast_code", "youtube_rtmp_url", "youtube_stream_key"}) {
        row.erase(key);
    }
    return row;
}

inline nlohmann::json scoringSnapshot(const Uuid& game, std::size_t plays) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < plays; ++i) {
        list.push_back({{"game_id", game.lowerText()}, {"sequence", i}, {"points", 2}});
    }
    return {{"game", snapshotGameRow(game)}, {"plays", list}, {"snapshotComplete", true}};
}

}  // namespace quelvo::testing
