/*
 * Supplies one live game row and one school event row as JSON, built anew on each call so that a
 * test may change its own copy, and decodes a single row with the service's own row decoder.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "games/GameService.hpp"
#include "games/LiveGame.hpp"
#include "games/SportsGame.hpp"

namespace quelvo::testing {

// Rows as the game service sends them, snake_case keys; tests change what they look at.
inline nlohmann::json liveGameRow() {
    return {
        {"id", "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"},
        {"team_id", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
        {"sport", "basketball"},
        {"opponent", "Bulldogs"},
        {"status", "live"},
        {"is_home_game", true},
        {"current_period", 2},
        {"team_score", 41},
        {"opponent_score", 38},
        {"broadcast_code", "52817"},
        {"broadcast_status", "live"},
        {"youtube_rtmp_url", "rtmp://a.rtmp.youtube.com/live2"},
        {"youtube_stream_key", "abcd-efgh-ijkl-mnop"},
        {"youtube_broadcast_id", "dQw4w9WgXcQ"},
        {"broadcast_youtube_url", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        {"team", {{"name", "Tigers"}, {"scoreboard_name", "TIGERS"}, {"logo_url", nullptr}}},
    };
}

inline nlohmann::json sportsGameRow() {
    // The last field holds the id of liveGameRow. Resolving a code finds the school event by that
    // id, so the two must change together.
    return {
        {"id", "11111111-2222-4333-8444-555555555555"},
        {"school_id", "99999999-8888-4777-8666-555555555555"},
        {"level", "varsity"},
        {"gender", "girls"},
        {"sport_name", "Volleyball"},
        {"broadcast_url", "https://youtu.be/AbCdEfGhI_-"},
        {"broadcast_status", "upcoming"},
        {"zorvanta_game_id", "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"},
    };
}

// Wraps the row as the text of a one-element array, because decodeRows takes a whole table reply.
// at(0) throws on an empty result instead of reading past it.
template <class Row>
Row decodeRow(const nlohmann::json& row) {
    return GameService::decodeRows<Row>("[" + row.dump() + "]").at(0);
}

}  // namespace quelvo::testing
