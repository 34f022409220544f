#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/JsonReader.hpp"

namespace quelvo {

// What a scoreboard showed, compact enough to follow it from the model to the air.
struct ScoreboardTraceValues {
    std::int64_t home = 0;
    std::int64_t away = 0;
    std::int64_t homeSets = 0;
    std::int64_t awaySets = 0;
    std::string stageDigest;

    // The scoreboard's scores, sets and stage text (absent counts as empty).
    static ScoreboardTraceValues make(std::int64_t home, std::int64_t away, std::int64_t homeSets,
                                      std::int64_t awaySets,
                                      const std::optional<std::string>& stage);
    // The first 8 bytes of the SHA-256 of the stage's UTF-8 bytes, in lower-case hexadecimal.
    static std::string digest(std::string_view stage);

    // Home, an en dash, away: "3–12".
    std::string summary() const;

    bool operator==(const ScoreboardTraceValues&) const = default;
};

void to_json(nlohmann::json& json, const ScoreboardTraceValues& values);
template <>
struct JsonDecode<ScoreboardTraceValues> {
    static ScoreboardTraceValues decode(const JsonNode& node);
};

}  // namespace quelvo
