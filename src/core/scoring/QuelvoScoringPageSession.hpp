#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// What the page is told when it connects: the game it scores, as which device, and whether it
// may read snapshots.
struct QuelvoScoringPageSession {
    Uuid gameId;
    Uuid deviceId;
    std::optional<bool> snapshotRead;

    // Identifiers in upper case; "snapshotRead" only when present.
    nlohmann::json toJson() const;

    friend bool operator==(const QuelvoScoringPageSession&,
                           const QuelvoScoringPageSession&) = default;
};

template <>
struct JsonDecode<QuelvoScoringPageSession> {
    static QuelvoScoringPageSession decode(const JsonNode& node);
};

}  // namespace quelvo
