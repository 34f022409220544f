#pragma once

#include <iosfwd>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// The short-lived credential the scoring service trades for the device token, and that is
// traded in turn for a lease of the same game.
struct QuelvoScoringHandoff {
    Secret handoff;
    Uuid gameId;
    // Milliseconds since 1970.
    double expiresAt = 0;
};

// "QuelvoScoringHandoff(credential: [redacted])": neither the token nor the game.
std::ostream& operator<<(std::ostream& out, const QuelvoScoringHandoff& handoff);

template <>
struct JsonDecode<QuelvoScoringHandoff> {
    static QuelvoScoringHandoff decode(const JsonNode& node);
};

}  // namespace quelvo
