#pragma once

#include <string>
#include <string_view>

#include "base/Uuid.hpp"

namespace quelvo {

// One command of the scorekeeper page, with the bytes it was read from: those go to the
// service unchanged, never written again.
struct QuelvoScoringCommand {
    static constexpr std::size_t maximumBytes = 16'384;

    Uuid gameID;
    Uuid requestID;
    std::string action;
    std::string data;

    // Reads a command document: at most 16,384 bytes, one object with exactly "gameId",
    // "requestId" (both UUIDs), "action" (one of the ten, compared exactly) and "payload" (an
    // object). Throws RelayPairingFailure (invalidResponse), or JsonError for bytes that are
    // not JSON at all.
    static QuelvoScoringCommand read(std::string data);

    // Whether a result for `action` may name a play, or carry a lock outcome.
    static bool answersWithPlay(std::string_view action);
    static bool answersWithLock(std::string_view action);
};

}  // namespace quelvo
