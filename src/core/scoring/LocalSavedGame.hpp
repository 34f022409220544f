#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "games/LiveGame.hpp"

namespace quelvo {

// A game as the local scorekeeper saved it, read from the game's document once: the identifier
// as the document writes it, and the game record.
struct LocalSavedGame {
    // A saved score is a small document; anything larger is refused unread.
    static constexpr std::size_t maxBytes = 1 << 20;

    std::string id;
    LiveGame game;

    // None when the document names no game: it is no object, or its "game" is no object with a
    // text "id". Throws JsonError when the document is not strict JSON within `maxBytes`, or the
    // record does not read as a game.
    static std::optional<LocalSavedGame> read(std::string_view document);
};

}  // namespace quelvo
