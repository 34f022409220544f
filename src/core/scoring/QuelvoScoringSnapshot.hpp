#pragma once

#include <string>

#include "base/JsonReader.hpp"
#include "games/LiveGame.hpp"

namespace quelvo {

// A game's scoring state as the organization service holds it.
struct QuelvoScoringSnapshot {
    LiveGame game;
    // The snapshot's "data" as written.
    std::string data;
};

template <>
struct JsonDecode<QuelvoScoringSnapshot> {
    static QuelvoScoringSnapshot decode(const JsonNode& node);
};

}  // namespace quelvo
