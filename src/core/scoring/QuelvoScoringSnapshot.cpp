/*
 * Accepts a scoring snapshot only if the whole document passes, then keeps both its text and the
 * decoded game. The constructor checks text against a game the caller names; `fromReply` takes the
 * game from the document and goes through the same constructor. Checks run from the outside in, so
 * later ones can rely on the types and keys established earlier.
 */
#include "scoring/QuelvoScoringSnapshot.hpp"

#include <array>
#include <set>

#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

// Streaming secrets of a game, refused whatever their value, null included.
constexpr std::array<const char*, 4> bannedGameKeys = {"youtube_stream_key", "youtube_rtmp_url",
                                                       "secret", "broadcast_code"};

void refuseUnless(bool condition) {
    if (!condition) throw RelayPairingFailure(RelayPairingError::invalidResponse);
}

// A missing key, a value that is not a string and text that is not a UUID all count as naming
// another game. Parsed UUIDs are compared, not their text.
bool namesGame(const nlohmann::json& object, const char* key, const Uuid& gameID) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    return Uuid::parse(found->get_ref<const std::string&>()) == gameID;
}

// Once this holds, the `at` calls on the three keys cannot throw for a missing key.
bool hasExactlyTopLevelKeys(const nlohmann::json& document) {
    std::set<std::string> keys;
    for (const auto& [key, value] : document.items()) keys.insert(key);
    return keys == std::set<std::string>{"game", "plays", "snapshotComplete"};
}

}  // namespace

QuelvoScoringSnapshot::QuelvoScoringSnapshot(std::string data, const Uuid& gameID) {
    // The size is tested before parsing, so an oversized text costs no parse and fails as an
    // invalid response.
    refuseUnless(data.size() <= maximumBytes);
    const JsonNode parsed = parseJson(data, maximumBytes);
    const nlohmann::json& document = parsed.value();
    refuseUnless(document.is_object() && hasExactlyTopLevelKeys(document));
    // Only the JSON value true passes; 1 and the string "true" are of other types and compare
    // unequal.
    refuseUnless(document.at("snapshotComplete") == true);
    const nlohmann::json& game = document.at("game");
    const nlohmann::json& plays = document.at("plays");
    refuseUnless(game.is_object() && plays.is_array());
    refuseUnless(plays.size() <= maximumPlays);
    for (const nlohmann::json& play : plays) refuseUnless(play.is_object());
    refuseUnless(namesGame(game, "id", gameID));
    for (const nlohmann::json& play : plays) refuseUnless(namesGame(play, "game_id", gameID));
    for (const char* banned : bannedGameKeys) refuseUnless(!game.contains(banned));
    // Only the game is decoded into a type; the plays remain as text in `data_`. A game that
    // cannot be decoded throws here, so no snapshot exists without one.
    game_ = decodeJson<LiveGame>(game.dump(), maximumBytes, JsonKeys::snakeCase);
    data_ = std::move(data);
}

// The size limit applies to the compact text, so whitespace in the reply does not count. As the ID
// comes from the game itself, the constructor's comparison mainly ties the plays to that game.
QuelvoScoringSnapshot QuelvoScoringSnapshot::fromReply(const JsonNode& body) {
    std::string rewritten = body.value().dump();
    const nlohmann::json& document = body.value();
    refuseUnless(document.is_object() && document.contains("game") &&
                 document.at("game").is_object());
    const auto id = document.at("game").find("id");
    refuseUnless(id != document.at("game").end() && id->is_string());
    const std::optional<Uuid> gameID = Uuid::parse(id->get_ref<const std::string&>());
    refuseUnless(gameID.has_value());
    return QuelvoScoringSnapshot(std::move(rewritten), *gameID);
}

}  // namespace quelvo
