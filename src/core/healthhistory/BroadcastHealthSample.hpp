#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticSample.hpp"
#include "engine/EngineStatus.hpp"
#include "engine/RenderTiming.hpp"
#include "health/QuelvoHealthOperations.hpp"
#include "health/QuelvoHealthReport.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"
#include "platform/PowerState.hpp"

namespace quelvo {

// One snapshot of a running broadcast, as the health journal keeps it and the school health
// reporter turns it into a point.
struct BroadcastHealthSample {
    // Its own operations are always absent: the snapshot travels in `operations` below.
    DiagnosticSample health;
    double elapsedSeconds = 0;
    double recordingSeconds = 0;
    double programSeconds = 0;
    std::int64_t publishingFrames = 0;
    std::int64_t publishingQueueBytes = 0;
    std::int64_t targetVideoBitrate = 0;
    std::string lastReconnectReason;
    std::int64_t recoveredProgramTicks = 0;
    RenderTiming renderTiming;
    bool mixingConfigured = false;
    bool ambientConfigured = false;
    std::int64_t activeCamera = 0;
    std::vector<bool> camerasConfigured;
    std::vector<bool> camerasWeak;
    std::vector<bool> camerasHoldingFrame;
    bool mixingMuted = false;
    bool ambientMuted = false;
    float outputDB = -60.0f;
    std::int64_t thermalState = 0;
    bool lowPowerMode = false;
    std::optional<QuelvoHealthOperations> operations;

    // What a sample is taken from, read once at that moment.
    struct Readings {
        WallTime now;
        // Seconds of uptime since the history began; a negative value counts as 0.
        double elapsedSeconds = 0;
        const EngineStatus& status;
        const PublisherStatus& publisher;
        ScoreUpdateDiagnostics scoreUpdates;
        std::optional<ScoreboardDiagnosticSnapshot> scoreboardTrace;
        bool mixingMuted = false;
        bool ambientMuted = false;
        PowerReading power;
        QuelvoHealthOperations operations;
    };

    static BroadcastHealthSample take(Readings readings);
    // The mix output's linear peak in decibels, floored at -60; -120 stands for an infinite
    // level, and there is never a value that is not a number.
    static float outputDecibels(double peak);

    // A configured camera slot is unhealthy, weak or holding its frame while the program runs.
    bool cameraIssue() const;
    // A configured, unmuted input is unhealthy while the program runs.
    bool audioIssue() const;
    // What the operator would notice, as one text compared between samples; counters, levels,
    // times and the program flag are not part of it.
    std::string transition() const;
    // Carries the number of a problem report.
    bool isIncident() const { return operations && operations->incidentSequence >= 1; }
    // The school health reporter's point of this sample.
    QuelvoHealthPoint point(std::optional<std::int64_t> freeDiskBytes) const;
};

// Keys sorted at every depth; texts repaired to UTF-8 and numbers made finite.
nlohmann::json toJson(const BroadcastHealthSample& sample);

}  // namespace quelvo
