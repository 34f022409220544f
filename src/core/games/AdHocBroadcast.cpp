#include "games/AdHocBroadcast.hpp"

#include <initializer_list>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "games/BroadcastSport.hpp"
#include "games/DemoTeamLogos.hpp"
#include "games/GameService.hpp"

namespace quelvo {

namespace {

constexpr const char* fieldsMessage =
    "Enter a title and sport or subject; sports also need both team names. Keep fields under 160 "
    "characters.";
constexpr const char* watchLinkMessage = "Use a valid HTTPS YouTube watch link, or leave it blank.";
constexpr std::string_view pregameStage = "PRE-GAME";

bool fits(std::string_view text) {
    return text::characterCount(text) <= AdHocBroadcast::maxTextCharacters;
}

bool isPresent(std::string_view text) {
    return !text::trimmed(text).empty();
}

void checkFields(const AdHocBroadcast::Setup& s) {
    const bool valid = isPresent(s.title) && fits(s.title) && isPresent(s.sport) && fits(s.sport) &&
                       (!s.isSportsEvent || (isPresent(s.home) && isPresent(s.away))) &&
                       fits(s.home) && fits(s.away) && fits(s.level) && fits(s.venue);
    if (!valid) throw QuelvoError(fieldsMessage);
}

std::optional<Url> parsedWatchURL(std::string_view link, const StreamingEndpoints& endpoints) {
    const std::string trimmed = text::trimmed(link);
    if (trimmed.empty()) return std::nullopt;
    auto url = Url::parse(trimmed);
    if (!url || url->scheme() != "https" || url->user() || url->password() ||
        !GameService::youtubeVideoID(*url, endpoints)) {
        throw QuelvoError(watchLinkMessage);
    }
    return url;
}

std::optional<std::string> primaryOf(const std::optional<LocalTeamProfile>& branding) {
    if (!branding) return std::nullopt;
    return branding->primary;
}

std::optional<Bytes> logoOf(const std::optional<LocalTeamProfile>& branding) {
    if (!branding) return std::nullopt;
    return branding->logo;
}

std::string joinedDetail(std::initializer_list<std::string_view> parts) {
    std::string detail;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!detail.empty()) detail += Scoreboard::detailSeparator;
        detail += part;
    }
    return detail;
}

}  // namespace

AdHocBroadcast::AdHocBroadcast(const Setup& setup, const StreamingEndpoints& endpoints) {
    checkFields(setup);
    watchURL_ = parsedWatchURL(setup.watchLink, endpoints);
    id_ = setup.id;
    title_ = text::trimmed(setup.title);
    sport_ = text::trimmed(setup.sport);
    level_ = text::trimmed(setup.level);
    home_ = text::trimmed(setup.home);
    away_ = text::trimmed(setup.away);
    venue_ = text::trimmed(setup.venue);
    scheduled_ = setup.scheduled;
    isSportsEvent_ = setup.isSportsEvent;
    homeBranding_ = setup.homeBranding;
    awayBranding_ = setup.awayBranding;
    if (!setup.localOnly) {
        destination_ = PublishDestination::validated(
            text::trimmed(setup.server), Secret(text::trimmed(setup.streamKey.reveal())), false,
            BroadcastProvider::youtube, endpoints);
    }
}

AdHocBroadcast AdHocBroadcast::demo() {
    AdHocBroadcast sample;
    sample.id_ = Uuid::random();
    sample.title_ = "Sample Volleyball \u00B7 Tigers vs Bulldogs";
    sample.sport_ = "Volleyball";
    sample.level_ = "Girls Varsity";
    sample.home_ = "Tigers";
    sample.away_ = "Bulldogs";
    sample.venue_ = "Demo Gym";
    sample.scheduled_ = std::chrono::system_clock::now();
    sample.isSportsEvent_ = true;
    sample.isDemo_ = true;
    return sample;
}

ScoreboardColors AdHocBroadcast::scoreboardColors() const {
    if (isDemo_) {
        return ScoreboardColors(LocalTeamProfile::defaultPrimary,
                                LocalTeamProfile::defaultSecondary);
    }
    if (!homeBranding_) return ScoreboardColors();
    return ScoreboardColors(homeBranding_->primary, homeBranding_->secondary);
}

Scoreboard AdHocBroadcast::scoreboard() const {
    Scoreboard board;
    board.enabled = isSportsEvent_;
    board.home = home_;
    board.away = away_;
    board.homeLogo = logoOf(homeBranding_);
    board.awayLogo = logoOf(awayBranding_);
    board.sport = isSportsEvent_ ? sport_ : "generic";
    board.stage = std::string(pregameStage);
    board.homePrimaryHex = primaryOf(homeBranding_);
    board.awayPrimaryHex = primaryOf(awayBranding_);
    board.volleyball =
        isSportsEvent_ && matchingBroadcastSport(sport_) == BroadcastSport::volleyball;
    board.detail = joinedDetail({pregameStage, level_, sport_});
    if (isDemo_) {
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

}  // namespace quelvo
