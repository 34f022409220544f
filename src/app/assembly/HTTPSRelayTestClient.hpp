#pragma once

#include <memory>
#include <string>

#include "model/RelayTestClient.hpp"
#include "relay/HTTPSRelayContributionClient.hpp"

namespace quelvo {

// The relay test's client over the relay control service: resolutions, grants and invalidation
// are the HTTPS contribution client's own.
class HTTPSRelayTestClient final : public RelayTestClient {
  public:
    explicit HTTPSRelayTestClient(std::shared_ptr<HTTPSRelayContributionClient> client)
        : client_(std::move(client)) {}

    Task<RelayResolvedSession> resolve(std::string code) override;
    void invalidate() override { client_->invalidate(); }
    void nextConnection(const std::string& code, const Uuid& sessionID, const std::string& inputID,
                        Completion completion) override;

  private:
    std::shared_ptr<HTTPSRelayContributionClient> client_;
};

}  // namespace quelvo
