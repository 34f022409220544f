/*
 * Decides whether a parsed document may serve as the saved game of one identifier. The tests run
 * as a chain from schema to history and stop at the first failure, and check turns that into a
 * single error, so the caller does not learn which test failed.
 */
#include "scoring/LocalScoringDocument.hpp"

#include <algorithm>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"

namespace quelvo {
namespace {

bool isArrayOfObjects(const nlohmann::json& document, const char* key) {
    const auto value = document.find(key);
    if (value == document.end() || !value->is_array()) return false;
    // An empty array passes, so a game without plays or history yet is accepted.
    return std::all_of(value->begin(), value->end(),
                       [](const nlohmann::json& item) { return item.is_object(); });
}

bool keepsRules(const nlohmann::json& document, std::string_view gameID) {
    if (!document.is_object()) return false;
    const auto schema = document.find("schema");
    // The integer test matters because 1.0 compares equal to 1 and would otherwise pass.
    if (schema == document.end() || !schema->is_number_integer() || *schema != 1) return false;
    const auto rules = document.find("rules");
    if (rules == document.end() || *rules != "live-local-v1") return false;
    const auto game = document.find("game");
    if (game == document.end() || !game->is_object()) return false;
    const auto id = game->find("id");
    // The comparison is exact, so an identifier saved in upper case does not match the lower-case
    // gameID.
    if (id == game->end() || !id->is_string() || id->get_ref<const std::string&>() != gameID) {
        return false;
    }
    const auto sport = game->find("sport");
    if (sport == game->end() || !LocalScoringDocument::localSport(*sport)) return false;
    return isArrayOfObjects(document, "plays") && isArrayOfObjects(document, "history");
}

}  // namespace

void LocalScoringDocument::check(const nlohmann::json& document, std::string_view gameID) {
    if (!keepsRules(document, gameID)) throw QuelvoError(damaged);
}

std::optional<BroadcastSport> LocalScoringDocument::localSport(const nlohmann::json& sport) {
    if (!sport.is_string()) return std::nullopt;
    std::string key = text::lowercased(text::trimmed(sport.get_ref<const std::string&>()));
    // Blanks are replaced one for one after trimming: " Ice Hockey " becomes "ice_hockey", while
    // two inner blanks give two underscores.
    std::replace(key.begin(), key.end(), ' ', '_');
    const std::optional<BroadcastSport> known = broadcastSportFromRawValue(key);
    if (!known || !supportsLocalScoring(*known)) return std::nullopt;
    return known;
}

}  // namespace quelvo
