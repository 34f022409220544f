/*
 * Decides from the build's configuration who may open an assigned broadcast, then turns the
 * service's answer into a session. The configuration side runs from enabled through nfhsGames to
 * accepts, each starting from the private preview host, so without one they all refuse. The answer
 * side starts at Assignment::session, which picks one of two paths by whether a production is
 * present. Both paths check the assignment against the game and school the caller expected before
 * they build anything. Nothing is kept between calls.
 */
#include "organization/QuelvoPrivateBroadcast.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "base/Url.hpp"
#include "games/GameService.hpp"
#include "games/PublishDestination.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

// Gives the checks below one common failure, so the caller learns that the answer was refused but
// not which check refused it.
void refuseUnless(bool condition) {
    if (!condition) throw RelayPairingFailure(RelayPairingError::invalidResponse);
}

// A missing text matches nothing, so an absent status is refused like an unknown one.
bool isOneOf(const std::optional<std::string>& text, std::initializer_list<std::string_view> set) {
    return text && std::find(set.begin(), set.end(), *text) != set.end();
}

// Expects a host already in lower case. Both tests must hold: a known ingest host without the
// RTMPS suffix is refused.
bool isRtmpsIngestHost(const std::string& lowerHost, const StreamingEndpoints& endpoints) {
    return endpoints.isYoutubeIngestHost(lowerHost) &&
           lowerHost.ends_with(endpoints.youtubeRtmpsIngestSuffix);
}

// A missing link, one that does not parse and one without a video ID all give none, so callers
// must test for a value before comparing two results.
std::optional<std::string> videoIDOf(const std::optional<std::string>& link,
                                     const StreamingEndpoints& endpoints) {
    const std::optional<Url> url = link ? Url::parse(*link) : std::nullopt;
    return url ? GameService::youtubeVideoID(*url, endpoints) : std::nullopt;
}

}  // namespace

// The fixture school may use any game, while schoolID is allowed only together with gameID.
bool QuelvoPrivateBroadcast::allowsYouTubeAssignment(const Uuid& school, const Uuid& game) {
    return school == fixtureSchoolID || (game == gameID && school == schoolID);
}

bool QuelvoPrivateBroadcast::enabled(const QuelvoOrganizationScope& scope,
                                     const InfoDictionary& info) {
    if (!QuelvoScoringRehearsal::privatePreviewHost(info) || !scope.isConfiguredIn(info) ||
        scope.binding.kind != QuelvoOrganizationBinding::Kind::schools) {
        return false;
    }
    const Uuid& school = scope.binding.resourceId;
    // These two schools need no table entry here; accepts still narrows schoolID to its one game
    // or to the table.
    if (school == schoolID || school == fixtureSchoolID) return true;
    const std::map<Uuid, Uuid> games = nfhsGames(info);
    return std::any_of(games.begin(), games.end(),
                       [&](const auto& entry) { return entry.second == school; });
}

std::map<Uuid, Uuid> QuelvoPrivateBroadcast::nfhsGames(const InfoDictionary& info) {
    if (!QuelvoScoringRehearsal::privatePreviewHost(info)) return {};
    const std::optional<StringDictionary> table = info.stringDictionary("QuelvoNFHSGameSchools");
    // A table of 16 entries is read, one of 17 counts as no table at all.
    if (!table || table->size() > largestNFHSGameTable) return {};
    std::map<Uuid, Uuid> games;
    for (const auto& [gameText, schoolText] : *table) {
        const std::optional<Uuid> game = Uuid::parse(gameText);
        const std::optional<Uuid> school = Uuid::parse(schoolText);
        // One unreadable entry empties the whole table, so a partly valid configuration grants
        // nothing.
        if (!game || !school) return {};
        // Should two keys parse to the same game, emplace keeps the school met first.
        games.emplace(*game, *school);
    }
    return games;
}

bool QuelvoPrivateBroadcast::accepts(const QuelvoOrganizationScope& scope,
                                     const QuelvoOrganizationGame& game,
                                     const InfoDictionary& info) {
    // liveGameId is tested here because the lines below dereference it.
    if (!enabled(scope, info) || game.broadcastPrepared == false || !game.liveGameId) {
        return false;
    }
    const Uuid& school = scope.binding.resourceId;
    if (school == fixtureSchoolID || (*game.liveGameId == gameID && school == schoolID)) {
        return true;
    }
    const std::map<Uuid, Uuid> games = nfhsGames(info);
    const auto entry = games.find(*game.liveGameId);
    // The game must be listed for this very school; enabled only made sure that the school appears
    // somewhere in the table.
    return entry != games.end() && entry->second == school;
}

bool QuelvoPrivateBroadcast::acceptsYouTubeIngest(const std::optional<std::string>& text,
                                                  const StreamingEndpoints& endpoints) {
    // Text with white space around it is refused rather than trimmed, since the untrimmed text is
    // what the game goes on carrying.
    if (!text || text::trimmed(*text) != *text) return false;
    const std::optional<Url> url = Url::parse(*text);
    if (!url || url->scheme() != "rtmps" || !url->host() ||
        !isRtmpsIngestHost(text::asciiLowercased(*url->host()), endpoints)) {
        return false;
    }
    // Credentials and fragments are refused outright. For example, port 443 with "/live2" and
    // "backup=1" passes, while port 1935, "/live2/" or "backup=0" does not.
    return !url->user() && !url->password() && !url->fragment() &&
           (!url->port() || *url->port() == 443) && url->path() == "/live2" &&
           (!url->query() || *url->query() == "backup=1");
}

GameSession QuelvoPrivateBroadcast::Assignment::session(const Uuid& expectedGame,
                                                        const Uuid& expectedSchool, bool allowNFHS,
                                                        const StreamingEndpoints& endpoints) const {
    // allowNFHS matters only when there is a production; the other path applies its own school
    // rule instead.
    return production ? nfhsSession(expectedGame, expectedSchool, allowNFHS, endpoints)
                      : youtubeSession(expectedGame, expectedSchool, endpoints);
}

void QuelvoPrivateBroadcast::Assignment::checkBelongs(const Uuid& expectedGame,
                                                      const Uuid& expectedSchool) const {
    // Both records must name the expected game, so a sports entry of another game cannot be paired
    // with this one. A game that is neither scheduled nor live is refused too.
    refuseUnless(game.id == expectedGame && sports.schoolId == expectedSchool &&
                 sports.zorvantaGameId == expectedGame &&
                 (game.status == "scheduled" || game.status == "live"));
}

GameSession QuelvoPrivateBroadcast::Assignment::youtubeSession(
    const Uuid& expectedGame, const Uuid& expectedSchool,
    const StreamingEndpoints& endpoints) const {
    refuseUnless(allowsYouTubeAssignment(expectedSchool, expectedGame));
    checkBelongs(expectedGame, expectedSchool);
    refuseUnless(isOneOf(game.broadcastStatus, {"enabled", "waiting", "live", "reconnecting"}) &&
                 acceptsYouTubeIngest(game.youtubeRtmpUrl, endpoints));
    // Both links must be present and parse before their video IDs are compared.
    refuseUnless(sports.broadcastUrl && Url::parse(*sports.broadcastUrl) &&
                 game.broadcastYoutubeUrl && Url::parse(*game.broadcastYoutubeUrl));
    const std::optional<std::string> video = videoIDOf(sports.broadcastUrl, endpoints);
    // The ID from the sports link must equal the game's own ID and the one in its link. Testing
    // video first matters: two missing IDs would otherwise compare as equal.
    refuseUnless(video && game.youtubeBroadcastId == video &&
                 videoIDOf(game.broadcastYoutubeUrl, endpoints) == video);
    return GameService::session(game, {sports}, endpoints);
}

GameSession QuelvoPrivateBroadcast::Assignment::nfhsSession(
    const Uuid& expectedGame, const Uuid& expectedSchool, bool allowNFHS,
    const StreamingEndpoints& endpoints) const {
    // Permission comes from the caller, who has to work it out beforehand; this path does not
    // consult the configured table.
    refuseUnless(allowNFHS);
    checkBelongs(expectedGame, expectedSchool);
    // Viewers and publisher must agree: the sports entry has to link to the same watch address as
    // the production.
    refuseUnless(game.broadcastStatus == "enabled" && sports.broadcastUrl == production->watchUrl);
    production->validate(endpoints);
    PublishDestination destination = PublishDestination::validated(
        production->server, production->streamKey, false, BroadcastProvider::nfhs, endpoints);
    return GameSession{game, sports, std::move(destination), *Url::parse(production->watchUrl),
                       production};
}

QuelvoPrivateBroadcast::Assignment JsonDecode<QuelvoPrivateBroadcast::Assignment>::decode(
    const JsonNode& node) {
    // The game and sports records are required. The production may be absent, and its absence is
    // what sends session down the video service's path.
    const JsonObjectReader object = node.object();
    return {object.required<LiveGame>("game"), object.required<SportsGame>("sports"),
            object.optional<NFHSProduction>("production")};
}

}  // namespace quelvo
