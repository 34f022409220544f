#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "games/BroadcastSport.hpp"

namespace quelvo {

// The JSON document of one locally scored game, as the store reads and writes it: schema 1 of
// the "live-local-v1" rules, a game record, and the rules' plays and history.
struct LocalScoringDocument {
    static constexpr std::size_t maxBytes = 32'000'000;
    static constexpr const char* damaged =
        "This saved game is damaged or needs a newer Quelvo version. Its file has been kept.";

    // Throws QuelvoError `damaged` unless `document` keeps every reading rule for the game
    // whose lower-case identifier is `gameID`.
    static void check(const nlohmann::json& document, std::string_view gameID);

    // The locally scorable sport a game record's "sport" names once trimmed, lower-cased and
    // with "_" for each blank.
    static std::optional<BroadcastSport> localSport(const nlohmann::json& sport);
};

}  // namespace quelvo
