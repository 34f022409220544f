#pragma once

#include <functional>
#include <string>

#include "base/Uuid.hpp"
#include "platform/Outcome.hpp"
#include "relay/RelayContributionConnection.hpp"
#include "relay/RelayContributionError.hpp"

namespace quelvo {

// The relay's grant service as the publisher sees it: a fresh grant for every connection attempt.
class RelayContributionClient {
  public:
    using Completion = std::function<void(Outcome<RelayContributionConnection>)>;

    virtual ~RelayContributionClient() = default;
    // Fails with RelayContributionFailure; `completion` may run on any thread.
    virtual void nextConnection(const std::string& code, const Uuid& sessionID,
                                const std::string& inputID, Completion completion) = 0;
};

}  // namespace quelvo
