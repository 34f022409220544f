#pragma once

#include <cstdint>
#include <string>

#include "outputs/PublishCongestionPolicy.hpp"

namespace quelvo {

// What the publisher reports to the app model.
struct PublisherStatus {
    static constexpr const char* notSending = "Not sending";
    static constexpr const char* connectingMessage = "Connecting to assigned destination";
    static constexpr const char* interruptedMessage =
        "Output interrupted — local program and recording continue";
    static constexpr const char* destinationHoldsStreamMessage =
        "Destination still holds the previous stream — retrying until it lets go; local program "
        "and recording continue";
    static constexpr const char* primingMessage = "Connected • waiting for encoded media";
    static constexpr const char* sendingMessage = "Sending • verify destination return";
    static constexpr const char* reducedMessage =
        "Sending • reduced video bandwidth for connection stability";
    static constexpr const char* relayDeniedMessage =
        "Relay access denied — check device approval and game access";

    std::string state = "idle";
    std::string message = notSending;
    std::int64_t attempts = 0;
    std::int64_t frames = 0;
    std::int64_t kbps = 0;
    std::int64_t queueBytes = 0;
    std::int64_t skippedFrames = 0;
    std::int64_t targetVideoBitrate = PublishCongestionPolicy::maximumVideoBitrate;
    std::string lastReconnectReason = "none";
    // Why the last attempt failed, in the client's words (never an address or a stream key);
    // empty until one has. Kept for the support report, never shown as the operator's message.
    std::string lastFailure{};

    bool active() const { return state != "idle"; }
    friend bool operator==(const PublisherStatus&, const PublisherStatus&) = default;
};

}  // namespace quelvo
