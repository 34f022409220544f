/*
 * Passes commands on to the shared publisher, which is started in one of two forms: with a target
 * whose server and key are known at once, or with a callback that obtains targets through the
 * relay.
 */
#include "model/ProgramPublisherControl.hpp"

#include <utility>

#include "relay/RelayPublishTargets.hpp"

namespace quelvo {

ProgramPublisherControl::ProgramPublisherControl(std::shared_ptr<ProgramPublisher> publisher)
    : publisher_(std::move(publisher)) {}

void ProgramPublisherControl::setOnStatus(StatusCallback callback) {
    publisher_->setOnStatus(std::move(callback));
}

void ProgramPublisherControl::start(const PublishDestination& destination) {
    publisher_->start(PublishTarget{destination.server(), destination.streamKey()});
}

// The targets hold the client, so it lives as long as the publisher asks it for grants.
void ProgramPublisherControl::startRelay(std::shared_ptr<RelayContributionClient> relay,
                                         std::string code, Uuid sessionID, std::string inputID) {
    // Built from the pointer before it is moved into the callback, so relay must not be null; the
    // move leaves the client itself in place.
    RelayPublishTargets targets(*relay, std::move(code), sessionID, std::move(inputID));
    publisher_->start(
        [relay = std::move(relay), targets = std::move(targets)](
            std::function<void(Outcome<PublishTarget>)> done) { targets(std::move(done)); });
}

void ProgramPublisherControl::stop() {
    publisher_->stop();
}

}  // namespace quelvo
