#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "replays/ReplayOptions.hpp"

namespace quelvo {

// The state of the replay buffer, capture, import and playback as the engine reports it.
struct ReplayStatus {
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
};

}  // namespace quelvo
