/*
 * Turns a saved game record into a broadcast setup: the record supplies the identifier, teams,
 * title and start, and the destination's own fields supply the server, stream key and watch link.
 * The identifier and the team object are required. The other fields read from the record fall back
 * to a default when they are absent or of the wrong type.
 */
#include "scoring/LocalScoringDestination.hpp"

#include "base/ByteEncoding.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "games/LocalTeamProfile.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

// A missing key and a value that is not text both give the fallback, so a number under "title"
// reads as "Local game" instead of throwing.
std::string textAt(const json& object, const char* key, const char* fallback = "") {
    const auto value = object.find(key);
    return value != object.end() && value->is_string() ? value->get<std::string>() : fallback;
}

// Base64 of a profile's JSON; anything else is simply no branding.
std::optional<LocalTeamProfile> brandingAt(const json& game, const char* key) {
    const auto value = game.find(key);
    if (value == game.end() || !value->is_string()) return std::nullopt;
    const std::optional<Bytes> bytes = base64::decode(value->get<std::string>());
    if (!bytes) return std::nullopt;
    try {
        // The view borrows the decoded bytes, which must stay alive until the parse is done.
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return parseJson(text, bytes->size(), JsonKeys::asWritten).as<LocalTeamProfile>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

AdHocBroadcast LocalScoringDestination::broadcast(const json& game, const WallClock& clock,
                                                  const StreamingEndpoints& endpoints) const {
    // A record that is no object yields end() here and so reaches the same error as a missing or
    // unreadable identifier.
    const auto id = game.is_object() ? game.find("id") : game.end();
    const std::optional<Uuid> gameID =
        id != game.end() && id->is_string() ? Uuid::parse(id->get<std::string>()) : std::nullopt;
    const auto team = gameID ? game.find("team") : game.end();
    if (!gameID || team == game.end() || !team->is_object()) throw QuelvoError(detailsMissing);

    AdHocBroadcast::Setup setup;
    setup.id = *gameID;
    setup.title = textAt(game, "title", untitled);
    setup.sport = textAt(game, "sport");
    setup.level = textAt(game, "level");
    setup.home = textAt(*team, "name");
    setup.away = textAt(game, "opponent");
    setup.venue = textAt(game, "location");
    // A start time that does not parse becomes the current time of the clock passed in.
    setup.scheduled = parseInternetDate(textAt(game, "start_time")).value_or(clock.now());
    setup.homeBranding = brandingAt(game, "local_home_branding");
    setup.awayBranding = brandingAt(game, "local_away_branding");
    setup.isSportsEvent = true;
    setup.localOnly = localOnly;
    // A local-only game drops the watch link even when one is set; the server and key are passed
    // on either way.
    setup.watchLink = localOnly ? "" : watchLink;
    setup.server = server;
    setup.streamKey = streamKey;
    return AdHocBroadcast(setup, endpoints);
}

}  // namespace quelvo
