#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "base/Url.hpp"
#include "games/LiveGame.hpp"
#include "games/NFHSProduction.hpp"
#include "games/PublishDestination.hpp"
#include "games/SportsGame.hpp"

namespace quelvo {

// A resolved broadcast: the game, its school event when it has exactly one, where it is
// published and where the public watches it.
struct GameSession {
    // The organization a game belongs to for the maker's organization services.
    struct Owner {
        enum class Kind { school, team };
        Kind kind;
        Uuid id;
    };

    LiveGame game;
    std::optional<SportsGame> sports;
    PublishDestination destination;
    Url watchURL;
    std::optional<NFHSProduction> nfhs;

    // The school event's label, or the game's sport in words ("ice_hockey" gives "Ice Hockey").
    std::string label() const;
    // "Girls Varsity Volleyball · Tigers vs Bulldogs"; "at" unless the owning team is at home.
    std::string title() const;
    // With a school event: its school, only when the event is linked to this very game; without
    // one: the game's team. Nothing otherwise.
    std::optional<Owner> owner() const;
};

// Title, destination (its key "[redacted]") and watch link.
std::ostream& operator<<(std::ostream& out, const GameSession& session);

}  // namespace quelvo
