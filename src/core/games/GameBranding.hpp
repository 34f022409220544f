#pragma once

#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "games/OpponentBranding.hpp"

namespace quelvo {

// The branding function's reply about one game: how the opponent directory matched it.
struct GameBranding {
    Uuid gameId;
    // "matched" when `opponent` is this game's opponent; anything else is no usable match.
    std::string status;
    std::optional<OpponentBranding> opponent;

    // The opponent to use for `game`: only for this reply's game with the status "matched".
    std::optional<OpponentBranding> opponentFor(const Uuid& game) const;
};

template <>
struct JsonDecode<GameBranding> {
    static GameBranding decode(const JsonNode& node);
    static GameBranding decode(const JsonObjectReader& object);
};

}  // namespace quelvo
