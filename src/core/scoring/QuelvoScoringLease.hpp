#pragma once

#include <iosfwd>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// A short-lived permission to score one game, from the organization service.
struct QuelvoScoringLease {
    Secret token;
    Uuid gameId;
    // Milliseconds since 1970; JSON integers are read too.
    double expiresAt = 0;
};

// "QuelvoScoringLease(game: <GAME-ID>, token: [redacted])".
std::ostream& operator<<(std::ostream& out, const QuelvoScoringLease& lease);

template <>
struct JsonDecode<QuelvoScoringLease> {
    static QuelvoScoringLease decode(const JsonNode& node);
};

}  // namespace quelvo
