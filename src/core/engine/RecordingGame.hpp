#pragma once

#include <string>

#include "base/Uuid.hpp"

namespace quelvo {

// The game a recording belongs to, written beside it as "game.json" and into its manifest.
struct RecordingGame {
    Uuid id;
    std::string code;
    std::string title;
    std::string watchURL;

    // Compact JSON with the keys "id" (upper-case UUID), "code", "title" and "watchURL".
    std::string json() const;

    bool operator==(const RecordingGame&) const = default;
};

}  // namespace quelvo
