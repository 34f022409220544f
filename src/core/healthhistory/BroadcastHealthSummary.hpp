#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "healthhistory/BroadcastHealthSample.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The running totals of one health journal, saved whole beside it.
struct BroadcastHealthSummary {
    std::int64_t schema = 1;
    WallTime startedAt;
    WallTime lastSampleAt;
    std::optional<WallTime> endedAt;
    std::string state = "open";
    std::int64_t sampleCount = 0;
    std::int64_t omittedSamples = 0;
    std::optional<std::int64_t> minFreeDiskBytes;
    std::int64_t maxPublishingQueueBytes = 0;
    std::int64_t maxThermalState = 0;
    std::int64_t reconnectSamples = 0;
    std::int64_t cameraIssueSamples = 0;
    std::int64_t audioIssueSamples = 0;
    std::int64_t mediaErrorSamples = 0;
    std::int64_t droppedVideoIncrease = 0;
    std::int64_t droppedAudioIncrease = 0;
    std::int64_t skippedOutputIncrease = 0;
    std::int64_t recoveredProgramTicksIncrease = 0;

    static BroadcastHealthSummary opened(WallTime startedAt);

    // Counts a written sample; `previous` is the one written before it in this journal. A
    // counter that went down (the engine restarted) adds nothing.
    void count(const BroadcastHealthSample& sample, std::optional<std::int64_t> freeDiskBytes,
               std::int64_t omitted, const BroadcastHealthSample* previous);
    void close(WallTime at, std::string closingState, std::int64_t omitted);

    // One compact JSON object, keys sorted, no line feed.
    std::string text() const;
};

}  // namespace quelvo
