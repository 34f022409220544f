#pragma once

#include <functional>

#include "games/PublishDestination.hpp"
#include "outputs/PublisherStatus.hpp"

namespace quelvo {

// What the model asks of the program's publisher. Calls return at once; progress and failures
// come back as status reports.
class PublisherControl {
  public:
    using StatusCallback = std::function<void(const PublisherStatus&)>;

    virtual ~PublisherControl() = default;

    // Reports arrive on the publisher's own thread, never on the caller's.
    virtual void setOnStatus(StatusCallback callback) = 0;
    // Publishes to the destination, reconnecting until stopped.
    virtual void start(const PublishDestination& destination) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
