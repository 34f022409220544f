#pragma once

#include <optional>
#include <string>

namespace quelvo {

// The YouTube event's state as the control endpoint last reported it.
struct YouTubeControlState {
    bool approved = false;
    // "ready", "testing", "live", "complete", ...
    std::optional<std::string> state;
    std::optional<bool> autoStart;
    std::optional<bool> autoStop;

    bool is(const char* name) const { return state && *state == name; }
    friend bool operator==(const YouTubeControlState&, const YouTubeControlState&) = default;
};

}  // namespace quelvo
