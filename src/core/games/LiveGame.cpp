#include "games/LiveGame.hpp"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <utility>

#include "base/Text.hpp"
#include "graphics/Scoreboard.hpp"

namespace quelvo {

namespace {

std::string numbered(const char* prefix, std::int64_t number) {
    return prefix + std::to_string(number);
}

// Quarters up to `regular`, then overtime counted from 1.
std::string regularOrOvertime(const char* prefix, std::int64_t period, std::int64_t regular) {
    return period <= regular ? numbered(prefix, period) : numbered("OT", period - regular);
}

bool playedInHalves(const LiveGame& game) {
    return game.metadata && game.metadata->periodStructure == "halves";
}

// An absent value or one below 1 counts as 0.
std::int64_t clamped(std::optional<std::int64_t> value) {
    return value && *value >= 1 ? *value : 0;
}

// A set number from 1 to 5 written in ASCII decimal digits, or nothing.
std::optional<std::int64_t> setNumber(const std::string& key) {
    if (key.empty() ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || number < 1 || number > 5) {
        return std::nullopt;
    }
    return number;
}

void applyVolleyballScores(const LiveGame& game, Scoreboard& board) {
    static const std::map<std::string, ScorePair> noScores;
    const std::map<std::string, ScorePair>& scores =
        game.periodScores ? *game.periodScores : noScores;
    std::int64_t current = game.currentPeriod.value_or(1);
    if (current == 99) {
        current = 1;
        for (const auto& [key, pair] : scores) {
            if (const auto set = setNumber(key)) current = std::max(current, *set);
        }
    }
    if (const auto entry = scores.find(std::to_string(current)); entry != scores.end()) {
        board.homeScore = clamped(entry->second.team);
        board.awayScore = clamped(entry->second.opponent);
    }

    const bool over = game.status == "completed" || game.currentPeriod == 99;
    std::int64_t homeWon = 0;
    std::int64_t awayWon = 0;
    for (const auto& [key, pair] : scores) {
        const auto set = setNumber(key);
        if (!set || !(over || (game.currentPeriod && *set < *game.currentPeriod))) continue;
        const std::int64_t home = pair.team.value_or(0);
        const std::int64_t away = pair.opponent.value_or(0);
        homeWon += home > away ? 1 : 0;
        awayWon += home < away ? 1 : 0;
    }
    const std::optional<ScorePair>& wins = game.periodWins;
    board.homeSets = wins && wins->team ? clamped(wins->team) : homeWon;
    board.awaySets = wins && wins->opponent ? clamped(wins->opponent) : awayWon;
}

}  // namespace

Scoreboard LiveGame::scoreboard(const std::string& label, bool enabled, bool stale) const {
    Scoreboard board;
    board.enabled = enabled;
    board.sport = sport;
    board.stage = stageLabel();
    const std::string shortName = team.scoreboardName ? text::trimmed(*team.scoreboardName) : "";
    board.home = shortName.empty() ? team.name : shortName;
    board.away = opponent;
    board.volleyball = sport == "volleyball";
    if ((sport == "baseball" || sport == "softball") && status == "live" && metadata) {
        board.diamondSituation = metadata->situation;
    }
    if (board.volleyball) {
        applyVolleyballScores(*this, board);
    } else {
        board.homeScore = clamped(teamScore);
        board.awayScore = clamped(opponentScore);
    }
    board.detail.clear();
    for (const std::string* part : {&*std::as_const(board).stage, &label}) {
        if (part->empty()) continue;
        if (!board.detail.empty()) board.detail += " · ";
        board.detail += *part;
    }
    board.stale = stale;
    return board;
}

std::string LiveGame::stageLabel() const {
    const std::int64_t p = currentPeriod.value_or(0);
    if (status == "completed" || p == 99) return "FINAL";
    if (status == "scheduled" || p < 1) return "PRE-GAME";

    if (sport == "volleyball") return numbered("SET ", p);
    if (sport == "field_hockey") {
        if (p == 5) return "ET";
        if (p == 6) return "PS";
        return numbered(playedInHalves(*this) ? "H" : "Q", p);
    }
    if (sport == "soccer") {
        if (p == 5) return "ET";
        if (p == 6) return "PK";
        return numbered("H", p);
    }
    if (sport == "baseball" || sport == "softball") {
        // p / 2 rounded up, without the overflow of (p + 1) / 2.
        return numbered(p % 2 == 1 ? "TOP " : "BOT ", p / 2 + p % 2);
    }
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
