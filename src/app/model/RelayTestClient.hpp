#pragma once

#include <string>

#include "platform/Task.hpp"
#include "relay/RelayContributionClient.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {

// The relay contribution client of one test: it resolves the test's code to its session and
// hands the publisher a fresh grant for every connection.
class RelayTestClient : public RelayContributionClient {
  public:
    // Fails with RelayContributionFailure or a transport error.
    virtual Task<RelayResolvedSession> resolve(std::string code) = 0;
    // Drops the cached session and grant, so that later work starts afresh.
    virtual void invalidate() = 0;
};

}  // namespace quelvo
