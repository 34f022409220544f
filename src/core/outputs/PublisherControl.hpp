#pragma once

#include <functional>

#include "outputs/PublishTarget.hpp"
#include "outputs/PublisherStatus.hpp"

namespace quelvo {

// What the model asks of the program's publisher, in the publisher's own terms: its callers turn
// a destination or a relay session into targets. Calls return at once; progress and failures
// come back as status reports.
class PublisherControl {
  public:
    using StatusCallback = std::function<void(const PublisherStatus&)>;

    virtual ~PublisherControl() = default;

    // Reports arrive on the publisher's own thread, never on the caller's.
    virtual void setOnStatus(StatusCallback callback) = 0;
    // Publishes to the same target on every attempt, reconnecting until stopped.
    virtual void start(PublishTarget target) = 0;
    // Asks `targets` for the target of every attempt; what it refers to outlives the run.
    virtual void start(PublishTargetSource targets) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
