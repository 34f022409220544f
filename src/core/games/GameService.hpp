#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/GameBranding.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/SportsGame.hpp"
#include "games/StreamingEndpoints.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Outcome.hpp"
#include "platform/Task.hpp"

namespace quelvo {

struct GameServiceConfiguration {
    // HTTPS origins (scheme and host only) of the live-game and sports backends.
    Url liveURL;
    Secret livePublicKey;
    Url sportsURL;
    Secret sportsPublicKey;
    // A key that does not begin with it also travels as "Authorization: Bearer".
    std::string publishableKeyPrefix;
    StreamingEndpoints endpoints = StreamingEndpoints::standard();

    // From the build's settings: "QuelvoGameServiceLiveURL", "QuelvoGameServiceLivePublicKey",
    // "QuelvoGameServiceSportsURL", "QuelvoGameServiceSportsPublicKey",
    // "QuelvoGameServicePublishableKeyPrefix" and the streaming endpoints. A missing or
    // unreadable origin stays empty, so every request fails in the transport without being sent.
    static GameServiceConfiguration fromInfo(const InfoDictionary& info);
};

// Total deadlines of one request, from sending to the last byte.
struct GameServiceDeadlines {
    Nanoseconds read = std::chrono::seconds(10);
    Nanoseconds branding = std::chrono::seconds(8);
};

// The client of the game service's two backends. Every call builds its own request, shares
// nothing but the transport, and reports once on the executor it names. Replies count only with
// status 200: redirects are never followed, since the key headers would travel along.
class GameService {
  public:
    enum class Backend { live, sports };

    // One GET of "rest/v1/<table>": "select" with the columns, then one "eq." filter per item.
    struct TableRead {
        Backend backend;
        std::string table;
        std::string columns;
        std::vector<QueryItem> filters;
    };

    // The columns of a live game, its owning team embedded under "team".
    static constexpr std::string_view scoreFields =
        "id,team_id,sport,opponent,opponent_logo_url,status,start_time,is_home_game,current_"
        "period,metadata,period_scores,period_wins,team_score,opponent_score,broadcast_code,"
        "broadcast_status,team:teams!games_team_id_fkey(name,scoreboard_name,logo_url)";
    static constexpr std::string_view resolveExtraFields =
        ",youtube_rtmp_url,youtube_stream_key,youtube_broadcast_id,broadcast_youtube_url";
    static constexpr std::string_view sportsGameFields =
        "id,school_id,opponent,level,gender,sport_name,broadcast_url,broadcast_status,school_"
        "timezone,zorvanta_game_id";
    // Answered with the built-in sample broadcast by the app model before the service is asked;
    // the client itself sends it like any other code.
    static constexpr std::string_view sampleBroadcastCode = "00000";
    // The built-in cloud relay test's code, never sent to the service.
    static constexpr std::string_view relayTestCode = "40619";
    // The largest table reply read; a longer one counts as the service being unavailable.
    static constexpr std::int64_t maximumTableBytes = 1 << 20;
    // The largest branding reply read.
    static constexpr std::int64_t maximumBrandingBytes = 20'000;

    // `transport` must outlive every call.
    GameService(GameServiceConfiguration configuration, HttpsTransport& transport,
                GameServiceDeadlines deadlines = {});

    const GameServiceConfiguration& configuration() const;

    // The five-digit code (ASCII digits) to the game's session. A refused code sends nothing.
    void resolve(std::string code, Executor& executor, Completion<GameSession> completion) const;
    // The game's row as it is now.
    void score(Uuid gameID, Executor& executor, Completion<LiveGame> completion) const;

    // The opponent directory's entry for the game, from the live backend's branding function.
    void branding(Uuid gameID, Executor& executor, Completion<GameBranding> completion) const;

    // The body of a table read's reply, with every request convention applied. Errors: the
    // transport's HttpsFailure unchanged; QuelvoError "Game service unavailable. Check the
    // connection and try again." for a status other than 200, a body that is not JSON or one
    // above `maximumTableBytes`.
    void readTable(TableRead read, Executor& executor, Completion<std::string> completion) const;
    HttpsRequest tableRequest(const TableRead& read) const;
    HttpsRequest brandingRequest(const Uuid& gameID) const;

    // Throws QuelvoError by the session rules.
    static GameSession session(
        const LiveGame& game, const std::vector<SportsGame>& sports,
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    // The 11-character video identifier of a watch page, short link or live page.
    static std::optional<std::string> youtubeVideoID(
        const Url& url, const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    // Rows of a table reply, read with snake_case keys.
    template <class Row>
    static std::vector<Row> decodeRows(std::string_view body) {
        return parseJsonArray(body, maximumTableBytes, JsonKeys::snakeCase).elements<Row>();
    }

    struct State;

  private:
    std::shared_ptr<const State> state_;
};

}  // namespace quelvo
