#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "engine/EngineStatus.hpp"
#include "engine/ScoreboardRenderTrace.hpp"
#include "engine/ScoreboardTraceValues.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// One reading of the scoreboard pipeline, from the last score read to the composed frame.
struct ScoreboardDiagnosticSnapshot {
    std::optional<ScoreboardTraceValues> received;
    std::optional<ScoreboardRenderTrace> submitted;
    std::optional<ScoreboardRenderTrace> rendered;
    std::optional<ScoreboardRenderTrace> composited;
    bool inProgram = false;
    std::optional<std::int64_t> requestInFlightMS;
    std::optional<std::int64_t> lastSuccessAgeMS;
    std::string clockSource = "off";
    std::int64_t freezeMarks = 0;
    std::optional<WallTime> lastFreezeMark;

    // The model state a snapshot is read from. The read age runs on uptime seconds, the success
    // age on the wall clock.
    struct Source {
        std::optional<ScoreboardTraceValues> receivedScoreboardValues;
        std::optional<ScoreboardRenderTrace> submittedScoreboardTrace;
        const EngineStatus* status = nullptr;
        std::optional<double> scoreReadStartedUptime;
        std::optional<WallTime> lastSuccessAt;
        std::string controllerClockPath;
        std::int64_t scoreboardFreezeMarks = 0;
        std::optional<WallTime> scoreboardLastFreezeMark;
    };

    static ScoreboardDiagnosticSnapshot take(const Source& source, double uptime, WallTime now);

    bool operator==(const ScoreboardDiagnosticSnapshot&) const = default;
};

// Keys in declaration order, absent optionals left out; every date in whole seconds.
nlohmann::ordered_json toJson(const ScoreboardDiagnosticSnapshot& snapshot);

template <>
struct JsonDecode<ScoreboardDiagnosticSnapshot> {
    static ScoreboardDiagnosticSnapshot decode(const JsonNode& node);
};

}  // namespace quelvo
