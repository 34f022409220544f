#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/JsonReader.hpp"
#include "diagnostics/ScoreUpdateDiagnostics.hpp"
#include "diagnostics/ScoreboardDiagnosticSnapshot.hpp"
#include "engine/EngineStatus.hpp"
#include "health/QuelvoHealthOperations.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// A compact health snapshot of engine, publisher, score delivery and scoreboard pipeline.
struct DiagnosticSample {
    WallTime time;
    bool program = false;
    bool recording = false;
    bool finalizing = false;
    std::vector<bool> camerasHealthy;
    bool commentaryHealthy = false;
    bool ambientHealthy = false;
    std::string publishing = "idle";
    std::int64_t reconnectAttempts = 0;
    std::int64_t kbps = 0;
    std::int64_t droppedVideo = 0;
    std::int64_t droppedAudio = 0;
    std::int64_t outputSkippedFrames = 0;
    // Why the publisher's last attempt failed, in the client's words; absent before any has.
    std::optional<std::string> publishFailure{};
    bool hasMediaError = false;
    std::optional<ScoreUpdateDiagnostics> scoreUpdates;
    std::optional<ScoreboardDiagnosticSnapshot> scoreboardTrace;
    std::optional<QuelvoHealthOperations> operations;

    // The publisher's state when it is one of the five known, exactly; "other" otherwise.
    static std::string publishingState(const std::string& state);

    // The sample at `time` from the engine's and the publisher's status; the nested records
    // are the caller's.
    static DiagnosticSample take(WallTime time, const EngineStatus& status,
                                 const PublisherStatus& publisher,
                                 ScoreUpdateDiagnostics scoreUpdates,
                                 std::optional<ScoreboardDiagnosticSnapshot> scoreboardTrace,
                                 std::optional<QuelvoHealthOperations> operations);

    bool operator==(const DiagnosticSample&) const = default;
};

// Keys in declaration order, absent records left out, the time in whole seconds.
nlohmann::ordered_json toJson(const DiagnosticSample& sample);

template <>
struct JsonDecode<DiagnosticSample> {
    static DiagnosticSample decode(const JsonNode& node);
};

}  // namespace quelvo
