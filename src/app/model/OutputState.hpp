#pragma once

#include <optional>

#include "model/Published.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// What the output of the loaded broadcast is doing: the publisher's last report, since when it
// is on air, whether a start is under way and whether sending of this broadcast began. Lives on
// the main executor.
class OutputState {
  public:
    const Published<PublisherStatus>& publisherStatus() const { return publisherStatus_; }
    // Since the first "sending" report after the last "idle" one.
    const Published<std::optional<WallTime>>& onAirStartedAt() const { return onAirStartedAt_; }
    // Publishing is being started.
    const Published<bool>& outputStarting() const { return outputStarting_; }
    // Publishing of this broadcast has started.
    const Published<bool>& broadcastWasStarted() const { return broadcastWasStarted_; }
    // The operator confirmed the viewer shows the return; the model only reads and clears it.
    const Published<bool>& returnConfirmed() const { return returnConfirmed_; }

    // Each report of the publisher, received at `now`.
    void acceptPublisherStatus(PublisherStatus status, WallTime now);
    void setOutputStarting(bool starting) { outputStarting_.assign(starting); }
    // The event went live outside the publisher's own report.
    void noteBroadcastStarted() { broadcastWasStarted_.assign(true); }
    // The next broadcast has not been sent nor its return confirmed.
    void forgetBroadcast();

  private:
    Published<PublisherStatus, OutputState> publisherStatus_;
    Published<std::optional<WallTime>, OutputState> onAirStartedAt_;
    Published<bool, OutputState> outputStarting_;
    Published<bool, OutputState> broadcastWasStarted_;
    Published<bool, OutputState> returnConfirmed_;
};

}  // namespace quelvo
