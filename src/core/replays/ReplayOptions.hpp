#pragma once

#include <cstdint>

namespace quelvo {

// How much program a replay covers and how fast it plays.
struct ReplayOptions {
    enum class Duration : std::int32_t { five = 5, eight = 8, ten = 10 };
    enum class Speed : std::int32_t { half = 50, slow = 70, full = 100 };

    static constexpr std::int64_t ticksAfterCapture = 60;

    Duration duration = Duration::eight;
    Speed speed = Speed::slow;

    // 150, 240 or 300 program ticks.
    std::int64_t coveredTicks() const;
    // Ticks before and at the capture tick: 90, 180 or 240.
    std::int64_t beforeTicks() const { return coveredTicks() - ticksAfterCapture; }
    double beforeSeconds() const { return double(beforeTicks()) / 30.0; }
    // 15, 21 or 30 frames per second.
    double playbackFramesPerSecond() const;
    double playbackSeconds() const { return double(coveredTicks()) / playbackFramesPerSecond(); }

    bool operator==(const ReplayOptions&) const = default;
};

}  // namespace quelvo
