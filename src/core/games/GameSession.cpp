/*
 * Puts a resolved broadcast into words and finds its owner; a school event, when present, takes
 * precedence over the game row in both the label, which the title and printed form build on, and
 * the owner.
 */
#include "games/GameSession.hpp"

#include <algorithm>
#include <ostream>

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

std::ostream& operator<<(std::ostream& out, const GameSession& session) {
    out << "GameSession(" << session.title() << ", " << session.destination << ", "
        << session.watchURL.text();
    if (session.nfhs) out << ", " << *session.nfhs;
    return out << ")";
}

std::optional<GameSession::Owner> GameSession::owner() const {
    if (!sports) {
        if (!game.teamId) return std::nullopt;
        return Owner{Owner::Kind::team, *game.teamId};
    }
    // An event without a school, or one linked to another game, gives no owner even when the game
    // row has a teamId.
    if (!sports->schoolId || sports->zorvantaGameId != game.id) return std::nullopt;
    return Owner{Owner::Kind::school, *sports->schoolId};
}

}  // namespace quelvo
