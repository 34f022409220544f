#include "games/GameSession.hpp"

#include <algorithm>

#include "base/Text.hpp"

namespace quelvo {

std::string GameSession::label() const {
    if (sports) return sports->label();
    std::string words = game.sport;
    std::replace(words.begin(), words.end(), '_', ' ');
    return text::capitalized(words);
}

std::string GameSession::title() const {
    return label() + " · " + game.team.name + (game.isHomeGame == true ? " vs " : " at ") +
           game.opponent;
}

}  // namespace quelvo
