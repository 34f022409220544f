/*
 * Reads a game row's JSON into a LiveGame and turns its status, sport and period into the
 * scoreboard's short text. The row's decoder reaches the metadata and team decoders through its
 * nested fields. They ask for camelCase keys while the table's columns are in snake_case, so a
 * reply has to be parsed with JsonKeys::snakeCase, as GameService::decodeRows does. The label
 * compares the status and sport strings exactly as they arrived.
 */
#include "games/LiveGame.hpp"

#include <ostream>

namespace quelvo {

namespace {

std::string numbered(const char* prefix, std::int64_t number) {
    return prefix + std::to_string(number);
}

// Quarters up to `regular`, then overtime counted from 1.
std::string regularOrOvertime(const char* prefix, std::int64_t period, std::int64_t regular) {
    // With `regular` 4, period 4 gives "Q4" and 5 gives "OT1"; a game in halves passes 2, so its
    // period 3 is already "OT1".
    return period <= regular ? numbered(prefix, period) : numbered("OT", period - regular);
}

bool playedInHalves(const LiveGame& game) {
    return game.metadata && game.metadata->periodStructure == "halves";
}

}  // namespace

std::string LiveGame::stageLabel() const {
    // A missing period becomes 0, so even a live game reads "PRE-GAME" until its first period is
    // set.
    const std::int64_t p = currentPeriod.value_or(0);
    // Tested before the sports, since 99 would otherwise read as "SET 99", and before "scheduled",
    // so that 99 wins over a status that lags behind.
    if (status == "completed" || p == 99) return "FINAL";
    if (status == "scheduled" || p < 1) return "PRE-GAME";

    if (sport == "volleyball") return numbered("SET ", p);
    if (sport == "field_hockey") {
        // Periods 5 and 6 are named before halves or quarters are considered, so they read the
        // same in both.
        if (p == 5) return "ET";
        if (p == 6) return "PS";
        return numbered(playedInHalves(*this) ? "H" : "Q", p);
    }
    if (sport == "soccer") {
        if (p == 5) return "ET";
        if (p == 6) return "PK";
        return numbered("H", p);
    }
    // Odd periods are tops and even ones bottoms: 3 gives "TOP 2" (1 + 1), 4 gives "BOT 2" (2 +
    // 0).
    if (sport == "baseball" || sport == "softball") {
        // p / 2 rounded up, without the overflow of (p + 1) / 2.
        return numbered(p % 2 == 1 ? "TOP " : "BOT ", p / 2 + p % 2);
    }
    // Period 7 is taken out before the overtime count, which would call it "OT3".
    if (sport == "water_polo") return p == 7 ? "PK" : regularOrOvertime("Q", p, 4);
    if (sport == "basketball" || sport == "football" || sport == "flag_football") {
        return playedInHalves(*this) ? regularOrOvertime("H", p, 2) : regularOrOvertime("Q", p, 4);
    }
    if (sport == "lacrosse") return regularOrOvertime("Q", p, 4);
    if (sport == "ice_hockey") return regularOrOvertime("P", p, 3);
    return numbered("PERIOD ", p);
}

std::ostream& operator<<(std::ostream& out, const LiveGame& game) {
    return out << "LiveGame(" << game.id.upperText() << ", " << game.sport << ", " << game.status
               << ", " << game.team.name << " v " << game.opponent << ")";
}

LiveGame::Metadata JsonDecode<LiveGame::Metadata>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    std::optional<DiamondSituation> situation;
    // The catch covers the situation alone; a JsonError from periodStructure, read after it, still
    // ends the decoding.
    try {
        situation = object.optional<DiamondSituation>("situation");
    } catch (const JsonError&) {
        situation.reset();
    }
    return LiveGame::Metadata{object.optional<std::string>("periodStructure"), situation};
}

LiveGame::Team JsonDecode<LiveGame::Team>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return LiveGame::Team{object.required<std::string>("name"),
                          object.optional<std::string>("scoreboardName"),
                          object.optional<std::string>("logoUrl")};
}

LiveGame JsonDecode<LiveGame>::decode(const JsonNode& node) {
    const JsonObjectReader row = node.object();
    // C++ wants these designators in declaration order, so a new field takes the same place here
    // as in the struct. The youtube fields must stay optional: scoreFields does not select them,
    // resolveExtraFields does.
    return LiveGame{
        .id = row.required<Uuid>("id"),
        .teamId = row.optional<Uuid>("teamId"),
        .sport = row.required<std::string>("sport"),
        .opponent = row.required<std::string>("opponent"),
        .opponentLogoUrl = row.optional<std::string>("opponentLogoUrl"),
        .status = row.required<std::string>("status"),
        .startTime = row.optional<std::string>("startTime"),
        .isHomeGame = row.optional<bool>("isHomeGame"),
        .currentPeriod = row.optional<std::int64_t>("currentPeriod"),
        .metadata = row.optional<LiveGame::Metadata>("metadata"),
        .periodScores = row.optional<std::map<std::string, ScorePair>>("periodScores"),
        .periodWins = row.optional<ScorePair>("periodWins"),
        .teamScore = row.optional<std::int64_t>("teamScore"),
        .opponentScore = row.optional<std::int64_t>("opponentScore"),
        .broadcastCode = row.optional<std::string>("broadcastCode"),
        .broadcastStatus = row.optional<std::string>("broadcastStatus"),
        .youtubeRtmpUrl = row.optional<std::string>("youtubeRtmpUrl"),
        .youtubeStreamKey = row.optional<Secret>("youtubeStreamKey"),
        .youtubeBroadcastId = row.optional<std::string>("youtubeBroadcastId"),
        .broadcastYoutubeUrl = row.optional<std::string>("broadcastYoutubeUrl"),
        .team = row.required<LiveGame::Team>("team"),
    };
}

}  // namespace quelvo
