#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "games/DiamondSituation.hpp"
#include "games/ScorePair.hpp"

namespace quelvo {

// One row of the live-game backend's games table, a read-only snapshot replaced whole by the
// next one. The owning team is always the home side of its scoreboard, the opponent the away side.
struct LiveGame {
    struct Metadata {
        // "halves" marks a game played in halves; anything else counts as quarters.
        std::optional<std::string> periodStructure;
        // Read leniently: a malformed situation leaves it absent and the game still reads.
        std::optional<DiamondSituation> situation;

        friend bool operator==(const Metadata&, const Metadata&) = default;
    };

    struct Team {
        std::string name;
        std::optional<std::string> scoreboardName;
        std::optional<std::string> logoUrl;

        friend bool operator==(const Team&, const Team&) = default;
    };

    Uuid id;
    std::optional<Uuid> teamId;
    // Lower snake case, such as "volleyball" or "ice_hockey".
    std::string sport;
    std::string opponent;
    std::optional<std::string> opponentLogoUrl;
    // "scheduled", "live", "completed", ...
    std::string status;
    std::optional<std::string> startTime;
    std::optional<bool> isHomeGame;
    // Counted from 1; 99 means the game is over.
    std::optional<std::int64_t> currentPeriod;
    std::optional<Metadata> metadata;
    // Keyed by the period number in decimal ("1", "2", ...).
    std::optional<std::map<std::string, ScorePair>> periodScores;
    std::optional<ScorePair> periodWins;
    std::optional<std::int64_t> teamScore;
    std::optional<std::int64_t> opponentScore;
    std::optional<std::string> broadcastCode;
    std::optional<std::string> broadcastStatus;
    std::optional<std::string> youtubeRtmpUrl;
    std::optional<Secret> youtubeStreamKey;
    std::optional<std::string> youtubeBroadcastId;
    std::optional<std::string> broadcastYoutubeUrl;
    Team team;

    // The scoreboard's short period text: "Q3", "TOP 2", "SET 1", "PRE-GAME", "FINAL".
    std::string stageLabel() const;

    friend bool operator==(const LiveGame&, const LiveGame&) = default;
};

// Identity and state only: never the stream key.
std::ostream& operator<<(std::ostream& out, const LiveGame& game);

template <>
struct JsonDecode<LiveGame::Metadata> {
    static LiveGame::Metadata decode(const JsonNode& node);
};

template <>
struct JsonDecode<LiveGame::Team> {
    static LiveGame::Team decode(const JsonNode& node);
};

template <>
struct JsonDecode<LiveGame> {
    static LiveGame decode(const JsonNode& node);
};

}  // namespace quelvo
