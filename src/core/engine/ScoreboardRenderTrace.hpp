#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "engine/ScoreboardTraceValues.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// A numbered scoreboard handed to the renderer and, once on air, the program tick that
// showed it.
struct ScoreboardRenderTrace {
    std::uint64_t revision = 0;
    ScoreboardTraceValues values;
    bool enabled = false;
    std::optional<std::string> clock;
    WallTime time;
    std::optional<std::int64_t> programTick;

    // Keeps the controller clock only when it reads as a game clock; no program tick yet.
    static ScoreboardRenderTrace make(std::uint64_t revision, ScoreboardTraceValues values,
                                      bool enabled,
                                      const std::optional<std::string>& controllerClock,
                                      WallTime time);

    // A copy stamped with the tick of the program frame that carried it.
    ScoreboardRenderTrace composited(std::int64_t tick) const;

    bool operator==(const ScoreboardRenderTrace&) const = default;
};

// "time" is ISO 8601 in UTC with milliseconds; "clock" and "programTick" only when present.
void to_json(nlohmann::json& json, const ScoreboardRenderTrace& trace);
template <>
struct JsonDecode<ScoreboardRenderTrace> {
    static ScoreboardRenderTrace decode(const JsonNode& node);
};

}  // namespace quelvo
