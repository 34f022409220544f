#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/CodedError.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

// Where one contribution attempt publishes: the server URL and the name to publish under, which
// for the relay ends "?user=publisher&pass=" and a token, so it is a secret as a whole.
struct RelayContributionConnection {
    std::string server;
    Secret streamKey;
};

enum class RelayContributionError { unavailable, invalidResponse, approvalRequired };

std::string_view describe(RelayContributionError error);

using RelayContributionFailure = CodedError<RelayContributionError>;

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
