#pragma once

#include "games/AdHocBroadcast.hpp"
#include "games/PublishDestination.hpp"
#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Sends a locally set-up broadcast to its own destination: the recording first, then, when the
// recording runs, the inputs are still the applied ones, the same broadcast is loaded and no
// stop came meanwhile, the publisher.
class AdHocBroadcastStart {
  public:
    static constexpr const char* inputsChanged = "Inputs changed. Check picture and audio again.";
    static constexpr const char* notReady =
        "Archive or inputs not ready; publishing was not started.";
    static constexpr const char* couldNotStart = "Could not start publishing.";

    struct Dependencies {
        OutputControl& output;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const InputSettings& inputs;
        PublisherControl& publisher;
    };

    explicit AdHocBroadcastStart(Dependencies dependencies) : deps_(dependencies) {}

    // The body the output part runs under its output-start flag.
    Task<void> run(AdHocBroadcast broadcast, PublishDestination destination,
                   OutputControl::StartTicket ticket);

  private:
    Task<void> send(const AdHocBroadcast& broadcast, const PublishDestination& destination,
                    OutputControl::StartTicket ticket);
    bool stillTheSame(const AdHocBroadcast& broadcast) const;

    Dependencies deps_;
};

}  // namespace quelvo
