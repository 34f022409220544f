#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outputs/PublisherControl.hpp"

namespace quelvo::model_test {

// A publisher that writes down its starts and stops and reports what a test gives it.
class ScriptedPublisher final : public PublisherControl {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void start(PublishTarget target) override;
    // Writes "targets" and keeps them, for the test to ask as the publisher would.
    void start(PublishTargetSource source) override;
    void stop() override { calls.push_back("stop"); }

    // Reports from the publisher's own thread, as the real one does.
    void report(const PublisherStatus& status) const { onStatus(status); }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    StatusCallback onStatus;
    // "start " and the target's server and key, "targets", or "stop".
    std::vector<std::string> calls;
    PublishTargetSource targets;
};

// A publisher report of this state alone.
PublisherStatus publisherIn(const char* state);

}  // namespace quelvo::model_test
