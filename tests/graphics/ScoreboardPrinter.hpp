#pragma once

#include <ostream>

#include "graphics/Scoreboard.hpp"

namespace quelvo {

// A failed comparison of boards shows them as their JSON rather than as bytes.
inline void PrintTo(const Scoreboard& board, std::ostream* out) {
    *out << toJson(board).dump();
}

}  // namespace quelvo
