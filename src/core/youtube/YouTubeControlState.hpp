#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/JsonReader.hpp"

namespace quelvo {

// The YouTube event's state as the control endpoint reports it in every status and transition
// reply. Read only by decoding; never sent.
struct YouTubeControlState {
    bool approved = false;
    std::optional<std::string> eventId{};
    // "ready", "testing", "live", "complete", ...
    std::optional<std::string> state{};
    // "active" while video arrives.
    std::optional<std::string> ingest{};
    // "public", "unlisted" or "private".
    std::optional<std::string> privacy{};
    std::optional<bool> autoStart{};
    std::optional<bool> autoStop{};
    std::optional<std::string> title{};
    std::optional<std::string> channelName{};
    std::optional<std::string> channelId{};
    std::optional<std::string> streamId{};
    // What the service lets this client do: "start", "end".
    std::optional<std::vector<std::string>> allowedActions{};

    // Exact, case-sensitive comparison; an absent state matches nothing.
    bool is(const char* name) const { return state && *state == name; }
    bool endOnly() const;
    bool isLive() const { return approved && is("live"); }
    bool isComplete() const { return approved && is("complete"); }
    bool canStart() const;
    bool canEnd() const;

    friend bool operator==(const YouTubeControlState&, const YouTubeControlState&) = default;
};

// "approved" is required and Boolean; every other key may be absent or null, and a present key
// of the wrong type refuses the state.
template <>
struct JsonDecode<YouTubeControlState> {
    static YouTubeControlState decode(const JsonNode& node);
};

}  // namespace quelvo
