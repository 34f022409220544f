#pragma once

#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

// What the header's live-status chip shows at one moment.
struct LiveChip {
    // The model's values the chip reads.
    struct Input {
        std::string publisherState = "idle";
        bool outputStarting = false;
        std::optional<WallTime> onAirStartedAt;
        std::optional<YouTubeControlState> youtubeState;
        std::optional<WallTime> youtubeLiveAt;
        // The last YouTube status check is under 30 s old.
        bool youtubeFresh = false;
        bool verifiedYouTubeLifecycle = false;
        bool nfhs = false;
        bool relayTest = false;
    };

    static constexpr const char* youtubeHelp =
        "Time since YouTube first confirmed live. Verify viewer picture and sound separately.";
    static constexpr const char* sendingHelp =
        "Time since sending began, including reconnects. Verify the viewer return separately; "
        "this indicates encoder output, not confirmed viewer playback.";

    bool live = false;
    std::string label;
    // None without a reference date.
    std::optional<std::string> counter;
    std::string help;

    // Nothing while no output is active.
    static std::optional<LiveChip> of(const Input& input, WallTime now);
    // "%02d:%02d:%02d" of the whole seconds since `reference`; 0 below one second, hours uncapped.
    static std::string elapsed(WallTime reference, WallTime now);
};

}  // namespace quelvo
