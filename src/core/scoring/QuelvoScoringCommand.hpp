#pragma once

#include <string>

#include "base/Uuid.hpp"

namespace quelvo {

// One command of the scorekeeper page, with the bytes it was read from: those go to the
// service unchanged.
struct QuelvoScoringCommand {
    Uuid gameID;
    Uuid requestID;
    std::string action;
    std::string data;
};

}  // namespace quelvo
