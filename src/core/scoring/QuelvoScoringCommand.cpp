/*
 * Accepts a scoring command in one exact shape and keeps the text it was read from. After parsing,
 * read tests the key set, both identifiers, the action name and the payload's type, in that order.
 * The payload's contents are not examined, so a caller must not take them as checked.
 */
#include "scoring/QuelvoScoringCommand.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "base/JsonReader.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

// The play and lock lists below are subsets of this one. A new action has to be entered here to be
// accepted, and also in a subset if it answers with a play or a lock.
constexpr std::array<std::string_view, 10> actions = {"add-play",        "update-play",
                                                      "delete-play",     "update-game",
                                                      "set-game-format", "set-diamond-situation",
                                                      "stage-change",    "claim-lock",
                                                      "release-lock",    "heartbeat"};
constexpr std::array<std::string_view, 4> playActions = {"add-play", "update-play", "delete-play",
                                                         "stage-change"};
constexpr std::array<std::string_view, 2> lockActions = {"claim-lock", "release-lock"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

[[noreturn]] void refuse() {
    throw RelayPairingFailure(RelayPairingError::invalidResponse);
}

Uuid identifier(const nlohmann::json& value) {
    if (!value.is_string()) refuse();
    const std::optional<Uuid> id = Uuid::parse(value.get_ref<const std::string&>());
    if (!id) refuse();
    return *id;
}

}  // namespace

bool QuelvoScoringCommand::answersWithPlay(std::string_view action) {
    return among(playActions, action);
}

bool QuelvoScoringCommand::answersWithLock(std::string_view action) {
    return among(lockActions, action);
}

QuelvoScoringCommand QuelvoScoringCommand::read(std::string data) {
    if (data.size() > maximumBytes) refuse();
    const JsonNode document = parseJson(data, maximumBytes);
    const nlohmann::json& value = document.value();
    // A bare number or text fails with the reader's own error, while an array gets the same
    // invalidResponse as the checks that follow.
    if (!value.is_object() && !value.is_array()) document.fail("is not an object or an array");
    if (!value.is_object()) refuse();
    std::set<std::string> keys;
    for (const auto& [key, member] : value.items()) keys.insert(key);
    // Comparing whole sets refuses a missing key as well as an extra one, and the order of keys in
    // the text does not matter. It also means the at() lookups below find their members.
    if (keys != std::set<std::string>{"action", "gameId", "payload", "requestId"}) refuse();
    const Uuid game = identifier(value.at("gameId"));
    const Uuid request = identifier(value.at("requestId"));
    const nlohmann::json& action = value.at("action");
    if (!action.is_string() || !among(actions, action.get_ref<const std::string&>())) refuse();
    if (!value.at("payload").is_object()) refuse();
    // The text is moved in as received, not written anew, so its spacing and key order are kept.
    return {game, request, action.get<std::string>(), std::move(data)};
}

}  // namespace quelvo
