/*
 * Folds publisher reports into on-air state: the start time is set once between idle reports, and
 * the started mark outlasts idle until forgetBroadcast.
 */
#include "model/OutputState.hpp"

#include <string>
#include <utility>

namespace quelvo {

void OutputState::acceptPublisherStatus(PublisherStatus status, WallTime now) {
    // Copied before the status is moved from.
    const std::string state = status.state;
    publisherStatus_.assign(std::move(status));
    if (state == "idle") {
        onAirStartedAt_.assign(std::nullopt);
        return;
    }
    if (state == "sending") {
        if (!onAirStartedAt_.get()) onAirStartedAt_.assign(now);
        broadcastWasStarted_.assign(true);
        return;
    }
    returnConfirmed_.assign(false);
}

void OutputState::forgetBroadcast() {
    returnConfirmed_.assign(false);
    broadcastWasStarted_.assign(false);
}

}  // namespace quelvo
