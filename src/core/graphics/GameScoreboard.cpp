/*
 * Turns a live game or an ad hoc broadcast into the Scoreboard and the colours that the graphics
 * paint. The two scoreboardOf overloads fill a board from scratch: a live game brings its scores,
 * with volleyball going through applyVolleyballScores, while an ad hoc broadcast starts at the
 * pregame stage unless it is the demo. applyBranding then adjusts a board already built, so it has
 * to run after them.
 */
#include "graphics/GameScoreboard.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>

#include "base/Text.hpp"
#include "games/BroadcastSport.hpp"
#include "graphics/DemoTeamLogos.hpp"

namespace quelvo {

namespace {

constexpr std::string_view pregameStage = "PRE-GAME";

// An absent value or one below 1 counts as 0.
std::int64_t clamped(std::optional<std::int64_t> value) {
    return value && *value >= 1 ? *value : 0;
}

// A set number from 1 to 5 written in ASCII decimal digits, or nothing.
std::optional<std::int64_t> setNumber(const std::string& key) {
    // The digit check comes first because from_chars would accept a minus sign; a number too large
    // for 64 bits gives an error and so counts as no set.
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
    // 99 stands for a finished match, as the test for over below shows too, so the highest valid
    // set on record supplies the points: keys 1, 2 and 3 give set 3, no keys give set 1.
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

    // A set counts as won only once it is behind: with sets 25-20, 22-25 and 10-8 and period 3
    // current, the tally is 1 to 1, and after completion 2 to 1. A missing score is 0, a tie
    // counts for nobody, and without a current period an unfinished game counts no sets.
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
    // Reported wins take precedence over the tally, decided for each side separately, so one may
    // be reported and the other counted.
    const std::optional<ScorePair>& wins = game.periodWins;
    board.homeSets = wins && wins->team ? clamped(wins->team) : homeWon;
    board.awaySets = wins && wins->opponent ? clamped(wins->opponent) : awayWon;
}

std::optional<std::string> primaryOf(const std::optional<LocalTeamProfile>& branding) {
    if (!branding) return std::nullopt;
    return branding->primary;
}

std::optional<LogoFile> logoOf(const std::optional<LocalTeamProfile>& branding) {
    if (!branding || !branding->logo) return std::nullopt;
    return LogoFile(*branding->logo);
}

// The non-empty parts, in order.
std::string joinedDetail(std::initializer_list<std::string_view> parts) {
    std::string detail;
    for (std::string_view part : parts) {
        // Skipping empty parts keeps separators from doubling up or standing at an end.
        if (part.empty()) continue;
        if (!detail.empty()) detail += Scoreboard::detailSeparator;
        detail += part;
    }
    return detail;
}

}  // namespace

Scoreboard scoreboardOf(const LiveGame& game, const std::string& label, bool enabled, bool stale) {
    Scoreboard board;
    board.enabled = enabled;
    board.sport = game.sport;
    board.stage = game.stageLabel();
    // A short name of blanks alone trims to nothing and gives way to the full team name.
    const std::string shortName =
        game.team.scoreboardName ? text::trimmed(*game.team.scoreboardName) : "";
    board.home = shortName.empty() ? game.team.name : shortName;
    board.away = game.opponent;
    board.volleyball = game.sport == "volleyball";
    if ((game.sport == "baseball" || game.sport == "softball") && game.status == "live" &&
        game.metadata) {
        board.diamondSituation = game.metadata->situation;
    }
    if (board.volleyball) {
        applyVolleyballScores(game, board);
    } else {
        board.homeScore = clamped(game.teamScore);
        board.awayScore = clamped(game.opponentScore);
    }
    board.detail = joinedDetail({*board.stage, label});
    board.stale = stale;
    return board;
}

Scoreboard scoreboardOf(const AdHocBroadcast& broadcast) {
    Scoreboard board;
    board.enabled = broadcast.isSportsEvent();
    board.home = broadcast.home();
    board.away = broadcast.away();
    board.homeLogo = logoOf(broadcast.homeBranding());
    board.awayLogo = logoOf(broadcast.awayBranding());
    board.sport = broadcast.isSportsEvent() ? broadcast.sport() : "generic";
    board.stage = std::string(pregameStage);
    board.homePrimaryHex = primaryOf(broadcast.homeBranding());
    board.awayPrimaryHex = primaryOf(broadcast.awayBranding());
    board.volleyball = broadcast.isSportsEvent() &&
                       matchingBroadcastSport(broadcast.sport()) == BroadcastSport::volleyball;
    board.detail = joinedDetail({pregameStage, broadcast.level(), broadcast.sport()});
    // The sample values overwrite what was set above, so this block has to stay last; enabled, the
    // names, the sport and the volleyball flag still come from the broadcast.
    if (broadcast.isDemo()) {
        board.homeLogo = DemoTeamLogos::home();
        board.awayLogo = DemoTeamLogos::away();
        board.homeScore = 18;
        board.awayScore = 16;
        board.homeSets = 1;
        board.awaySets = 0;
        board.stage = "SET 2";
        board.homePrimaryHex = "#17365D";
        board.awayPrimaryHex = "#509FD0";
        board.detail = "SET 2 \u00B7 Girls Varsity Volleyball \u00B7 DEMO";
    }
    return board;
}

ScoreboardColors scoreboardColorsOf(const AdHocBroadcast& broadcast) {
    if (broadcast.isDemo()) {
        return ScoreboardColors(LocalTeamProfile::defaultPrimary,
                                LocalTeamProfile::defaultSecondary);
    }
    const std::optional<LocalTeamProfile>& home = broadcast.homeBranding();
    if (!home) return ScoreboardColors();
    return ScoreboardColors(home->primary, home->secondary);
}

ScoreboardColors scoreboardColorsOf(const SchoolColors& colors) {
    return ScoreboardColors(colors.primary, colors.secondary);
}

// Replaces the away name and stores the branding, from which the classic board takes the away
// row's stripes and badge. Calling scoreboardOf again yields a board without it.
void applyBranding(const OpponentBranding& branding, Scoreboard& scoreboard) {
    scoreboard.away = branding.displayName();
    scoreboard.awayBranding = branding;
}

}  // namespace quelvo
