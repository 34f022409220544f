#pragma once

#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "scoring/QuelvoScoringCommand.hpp"

namespace quelvo {

// What the service did with one scoring command.
struct QuelvoScoringResult {
    bool applied = false;
    bool duplicate = false;
    Uuid requestId;
    std::optional<Uuid> playId;
    std::optional<std::string> lock;

    // Throws RelayPairingFailure (invalidResponse) unless this answers `command`.
    void validate(const QuelvoScoringCommand& command) const;
};

template <>
struct JsonDecode<QuelvoScoringResult> {
    static QuelvoScoringResult decode(const JsonNode& node);
};

}  // namespace quelvo
