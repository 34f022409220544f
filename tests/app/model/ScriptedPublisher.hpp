#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/PublisherControl.hpp"

namespace quelvo::model_test {

// A publisher that writes down its starts and stops and reports what a test gives it.
class ScriptedPublisher final : public PublisherControl {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void start(const PublishDestination& destination) override;
    // Writes "relay " and the code, session and input; keeps the client.
    void startRelay(std::shared_ptr<RelayContributionClient> relay, std::string code,
                    Uuid sessionID, std::string inputID) override;
    void stop() override { calls.push_back("stop"); }

    // Reports from the publisher's own thread, as the real one does.
    void report(const PublisherStatus& status) const { onStatus(status); }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    StatusCallback onStatus;
    // "start " and the destination's server and key, "relay …", or "stop".
    std::vector<std::string> calls;
    std::shared_ptr<RelayContributionClient> relay;
};

// A publisher report of this state alone.
PublisherStatus publisherIn(const char* state);

}  // namespace quelvo::model_test
