#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/GameSession.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// One school or team this build may keep score for through the device-approval route.
struct QuelvoScoringScope {
    std::string scopeID;
    // As configured, not trimmed.
    std::string organization;
    // "schools" or "teams".
    std::string kind;
    Uuid resourceID;
    // "https://" + lower-case host (+ ":" + port other than 443); no path.
    Url server;

    // The scopes of "QuelvoScoringScopes" in configuration order; empty unless
    // "QuelvoEmbeddedScoringEnabled" is true or when none are configured. Throws
    // RelayPairingSetupFailure (invalidConfiguration) when the list or any entry is not valid:
    // no partial list.
    static std::vector<QuelvoScoringScope> read(const InfoDictionary& info);

    // The first scope of the organization a loaded game belongs to.
    static std::optional<QuelvoScoringScope> select(const std::vector<QuelvoScoringScope>& scopes,
                                                    const GameSession& session);

    // Whether `url` has this scope's origin.
    bool accepts(const Url& url) const;
    // Where the organization's administrators manage the computers approved for scoring.
    Url administratorURL() const;

    friend bool operator==(const QuelvoScoringScope& a, const QuelvoScoringScope& b) {
        return a.scopeID == b.scopeID && a.organization == b.organization && a.kind == b.kind &&
               a.resourceID == b.resourceID && a.server.text() == b.server.text();
    }
};

// Whether a failed scoring request lost its connection for a while, so that the page waits and
// retries instead of asking for a review.
struct QuelvoScoringRecovery {
    // True exactly for the transport's timed out, host not found, cannot connect, connection
    // lost, DNS failure and not connected; false for every other error.
    static bool isTemporaryConnection(const std::exception_ptr& error);
};

}  // namespace quelvo
