#pragma once

#include <cstdint>
#include <optional>

#include "base/JsonReader.hpp"

namespace quelvo {

// One value for the owning team and one for the opponent: the points of a period, or the
// periods won.
struct ScorePair {
    std::optional<std::int64_t> team;
    std::optional<std::int64_t> opponent;

    friend bool operator==(const ScorePair&, const ScorePair&) = default;
};

template <>
struct JsonDecode<ScorePair> {
    static ScorePair decode(const JsonNode& node);
};

}  // namespace quelvo
