#pragma once

#include <cstdint>
#include <optional>

#include "graphics/BreakScreenDetails.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardPlacement.hpp"

namespace quelvo {

// Everything a change of the scoreboard redraws, handed to the renderer in one go: its corner
// (chosen per sport), the board, and the break screen's details (which carry the home logo).
struct ScoreboardUpdate {
    Scoreboard board;
    ScoreboardPlacement placement = ScoreboardPlacement::bottomLeft;
    BreakScreenDetails breakDetails;
    // With a revision the board is traced onto the air under it.
    std::optional<std::uint64_t> traceRevision;
};

}  // namespace quelvo
