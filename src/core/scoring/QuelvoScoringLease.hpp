#pragma once

#include <iosfwd>
#include <string_view>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// A short-lived permission to score one game.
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

namespace scoring {

// Seconds from `now` until `expiresAt` (milliseconds since 1970); not a number when either is
// not finite.
double secondsLeft(double expiresAt, WallTime now);
// Whether something expiring at `expiresAt` is still valid and expires at most `window` seconds
// from `now`.
bool expiresWithin(double expiresAt, double window, WallTime now);
// A token of the service's scheme: `prefix`, 43 more characters, all from A-Z a-z 0-9 "_" "-".
bool validToken(const Secret& token, std::string_view prefix);

}  // namespace scoring

}  // namespace quelvo
