#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "scoring/QuelvoScoringCommand.hpp"

namespace quelvo {

// What the service did with one scoring command; handed to the page as it came.
struct QuelvoScoringResult {
    // Whether the service carried out a "claim-lock" or "release-lock".
    struct Lock {
        bool success = false;
        friend bool operator==(const Lock&, const Lock&) = default;
    };

    bool applied = false;
    bool duplicate = false;
    Uuid requestId;
    std::optional<Uuid> playId;
    std::optional<Lock> lock;

    // Throws RelayPairingFailure (invalidResponse) unless this answers `command`: the same
    // request, a play only for the play actions, a lock only for the lock actions.
    void validate(const QuelvoScoringCommand& command) const;

    // For the page: identifiers in upper case, "playId" and "lock" only when present.
    nlohmann::json toJson() const;
};

template <>
struct JsonDecode<QuelvoScoringResult::Lock> {
    static QuelvoScoringResult::Lock decode(const JsonNode& node);
};

template <>
struct JsonDecode<QuelvoScoringResult> {
    static QuelvoScoringResult decode(const JsonNode& node);
};

}  // namespace quelvo
