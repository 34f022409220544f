#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Uuid.hpp"
#include "games/PublishDestination.hpp"
#include "outputs/PublisherStatus.hpp"
#include "relay/RelayContributionClient.hpp"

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
    // Contributes to the cloud relay as the session's input, with a fresh grant per connection.
    virtual void startRelay(std::shared_ptr<RelayContributionClient> relay, std::string code,
                            Uuid sessionID, std::string inputID) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
