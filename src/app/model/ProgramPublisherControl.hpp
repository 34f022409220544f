/*
 * Puts a ProgramPublisher behind PublisherControl, so that code holding only the interface can set
 * the status callback, start a direct or relayed publish, and stop it.
 */
#pragma once

#include <memory>

#include "model/PublisherControl.hpp"
#include "outputs/ProgramPublisher.hpp"

namespace quelvo {

// The real publisher behind the model's publisher interface.
class ProgramPublisherControl final : public PublisherControl {
  public:
    explicit ProgramPublisherControl(std::shared_ptr<ProgramPublisher> publisher);

    void setOnStatus(StatusCallback callback) override;
    void start(const PublishDestination& destination) override;
    void startRelay(std::shared_ptr<RelayContributionClient> relay, std::string code,
                    Uuid sessionID, std::string inputID) override;
    void stop() override;

  private:
    // Held jointly: the publisher outlives this control for as long as another holder keeps it.
    std::shared_ptr<ProgramPublisher> publisher_;
};

}  // namespace quelvo
