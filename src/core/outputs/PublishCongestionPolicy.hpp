#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace quelvo {

// The video bit rate of one connection, walked down a fixed ladder at once when the output queue
// holds more than a second of media, and up one rung per 30 healthy seconds. Times are seconds of
// a monotonic clock. Pure: the caller guards it.
struct PublishCongestionPolicy {
    static constexpr std::array<std::int64_t, 4> rates{1'200'000, 1'800'000, 2'500'000, 3'500'000};
    static constexpr std::int64_t maximumVideoBitrate = rates.back();
    static constexpr std::int64_t audioBitrate = 128'000;
    static constexpr double reductionSpacing = 2.0;
    static constexpr double healthyStepUp = 30.0;
    static constexpr std::int64_t healthyQueueBytes = 32'000;
    static constexpr double persistentBacklogSeconds = 6.0;

    std::int64_t videoBitrate = maximumVideoBitrate;
    double lastReduction = -std::numeric_limits<double>::infinity();
    std::optional<double> healthySince;
    std::optional<double> backlogSince;
    double lastProgress = 0;

    static PublishCongestionPolicy startingAt(std::int64_t bitrate, double now);

    // The new video bit rate when this measurement changes it.
    std::optional<std::int64_t> observe(double now, std::int64_t bytesPerSecond,
                                        std::int64_t queueBytes, bool insufficient);

    // Seconds of media the queue holds at the current rate.
    double backlogSeconds(std::int64_t queueBytes) const;
};

}  // namespace quelvo
