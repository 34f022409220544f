#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "replays/ReplayOptions.hpp"

namespace quelvo {

// The state of the replay buffer, capture, import and playback as the engine reports it.
struct ReplayStatus {
    // Never more than the lead of the longest replay, however much the ring holds.
    static constexpr double maximumBufferedSeconds = 8;

    double bufferedSeconds = 0;
    bool capturing = false;
    bool saving = false;
    std::optional<std::filesystem::path> clipURL;
    std::optional<std::string> error;
    bool playing = false;
    bool preparing = false;
    double remainingSeconds = 0;
    bool importing = false;
    bool imported = false;
    bool isStill = false;
    // Eight seconds at 70 %: 240 ticks at 21 frames per second.
    double clipDuration = ReplayOptions{}.playbackSeconds();
    std::optional<ReplayOptions> capturedOptions;

    // Enough is buffered for the lead of `options` and nothing else is under way.
    bool canCapture(ReplayOptions options = {}) const {
        return bufferedSeconds >= options.beforeSeconds() && !busy();
    }
    bool busy() const { return capturing || saving || playing || preparing || importing; }
};

}  // namespace quelvo
