#pragma once

#include <optional>
#include <string>

#include "youtube/YouTubeControlRequest.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

class BroadcastState;

// The texts of the broadcast settings sheet that depend on the loaded broadcast.
struct BroadcastSettingsSummary {
    // The "Broadcast to" value.
    static std::string destination(const BroadcastState& broadcast);
    // The note under the summary; empty, none is shown.
    static std::string destinationNote(const BroadcastState& broadcast);
    // "Connection: RTMPS · port 443" for a server that reads as a URL.
    static std::optional<std::string> connectionLine(const std::string& server);
    // The line that matches a pending request to the approval page.
    static std::string matchRequestLine(const std::string& requestId, bool schoolEnds);
    static std::string automationLine(const YouTubeControlState& state);
    static std::string authorizationTitle(const std::optional<YouTubeControlState>& state,
                                          bool approvalPending);
};

}  // namespace quelvo
