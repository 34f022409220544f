#pragma once

#include <string>

#include "base/Uuid.hpp"
#include "outputs/PublishTarget.hpp"
#include "relay/RelayContributionClient.hpp"

namespace quelvo {

// The publisher's targets from the relay: a fresh grant for every attempt, and the relay's
// refusal of this device as a denial that ends the run. `relay` outlives every call.
class RelayPublishTargets {
  public:
    RelayPublishTargets(RelayContributionClient& relay, std::string code, Uuid sessionID,
                        std::string inputID);

    void operator()(std::function<void(Outcome<PublishTarget>)> done) const;

  private:
    RelayContributionClient& relay_;
    std::string code_;
    Uuid sessionID_;
    std::string inputID_;
};

}  // namespace quelvo
