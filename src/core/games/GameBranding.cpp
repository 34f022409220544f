/*
 * Decodes the branding reply and releases its opponent only for the matching game.
 */
#include "games/GameBranding.hpp"

namespace quelvo {

std::optional<OpponentBranding> GameBranding::opponentFor(const Uuid& game) const {
    if (gameId != game || status != "matched") return std::nullopt;
    return opponent;
}

GameBranding JsonDecode<GameBranding>::decode(const JsonNode& node) {
    return decode(node.object());
}

GameBranding JsonDecode<GameBranding>::decode(const JsonObjectReader& object) {
    // Braced initialisers run left to right, so a bad gameId is met before a bad status or
    // opponent.
    return GameBranding{object.required<Uuid>("gameId"), object.required<std::string>("status"),
                        object.optional<OpponentBranding>("opponent")};
}

}  // namespace quelvo
