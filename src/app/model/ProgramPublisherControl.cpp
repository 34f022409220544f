#include "model/ProgramPublisherControl.hpp"

#include <utility>

namespace quelvo {

ProgramPublisherControl::ProgramPublisherControl(std::shared_ptr<ProgramPublisher> publisher)
    : publisher_(std::move(publisher)) {}

void ProgramPublisherControl::setOnStatus(StatusCallback callback) {
    publisher_->setOnStatus(std::move(callback));
}

void ProgramPublisherControl::start(const PublishDestination& destination) {
    publisher_->start(PublishTarget{destination.server(), destination.streamKey()});
}

void ProgramPublisherControl::stop() {
    publisher_->stop();
}

}  // namespace quelvo
