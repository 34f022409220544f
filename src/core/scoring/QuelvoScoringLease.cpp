/*
 * Decodes and prints leases, and holds the expiry and token checks that the session broker applies
 * to handoffs and leases alike.
 */
#include "scoring/QuelvoScoringLease.hpp"

#include <cmath>
#include <ostream>

#include "base/InternetDate.hpp"
#include "base/OrganizationSecret.hpp"

namespace quelvo {

std::ostream& operator<<(std::ostream& out, const QuelvoScoringLease& lease) {
    return out << "QuelvoScoringLease(game: " << lease.gameId.upperText()
               << ", token: " << redactedText << ")";
}

QuelvoScoringLease JsonDecode<QuelvoScoringLease>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Secret>("token"), object.required<Uuid>("gameId"),
            object.required<double>("expiresAt")};
}

namespace scoring {

// Both times are milliseconds, so an expiry of 1,700,000,060,000 at a clock of 1,700,000,000,000
// leaves 60 seconds; a negative result means it has passed.
double secondsLeft(double expiresAt, WallTime now) {
    return expiresAt / 1000 - millisecondsSince1970(now) / 1000;
}

// Exactly 0 seconds left counts as expired, exactly `window` is accepted, and an expiry further
// ahead than the window is refused as well.
bool expiresWithin(double expiresAt, double window, WallTime now) {
    const double left = secondsLeft(expiresAt, now);
    return std::isfinite(left) && left > 0 && left <= window;
}

bool validToken(const Secret& token, std::string_view prefix) {
    return validOrganizationSecret(token.reveal(), prefix);
}

}  // namespace scoring

}  // namespace quelvo
