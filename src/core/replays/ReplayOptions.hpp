#pragma once

#include <cstdint>
#include <string>

namespace quelvo {

// How much program a replay covers and how fast it plays.
struct ReplayOptions {
    enum class Duration : std::int32_t { five = 5, eight = 8, ten = 10 };
    enum class Speed : std::int32_t { half = 50, slow = 70, full = 100 };

    // The program ticks a replay covers around its request: `start` ... `end`, both included.
    struct Window {
        std::int64_t start = 0;
        std::int64_t end = 0;
        bool operator==(const Window&) const = default;
    };

    static constexpr std::int64_t ticksAfterCapture = 60;

    Duration duration = Duration::eight;
    Speed speed = Speed::slow;

    // 150, 240 or 300 program ticks.
    std::int64_t coveredTicks() const;
    // Ticks before and at the capture tick: 90, 180 or 240.
    std::int64_t beforeTicks() const { return coveredTicks() - ticksAfterCapture; }
    double beforeSeconds() const { return double(beforeTicks()) / 30.0; }
    // Movie time units per program tick: 15, 21 or 30, so each tick lasts one unit.
    std::int32_t playbackTimescale() const;
    double playbackFramesPerSecond() const { return double(playbackTimescale()); }
    double playbackSeconds() const { return double(coveredTicks()) / playbackFramesPerSecond(); }
    Window window(std::int64_t tick) const {
        return {tick - beforeTicks() + 1, tick + ticksAfterCapture};
    }
    // "8s · 70%".
    std::string label() const;

    bool operator==(const ReplayOptions&) const = default;
};

}  // namespace quelvo
