/*
 * Runs the start as a coroutine in two layers: `send` does the steps and throws when one cannot go
 * on, and `run` turns the failure into an operator notice. The ticket decides whether this start
 * still counts.
 */
#include "model/AdHocBroadcastStart.hpp"

#include <exception>

#include "base/QuelvoError.hpp"
#include "model/FailureMessage.hpp"
#include "model/PublishTargetOf.hpp"
#include "model/TaskOutcome.hpp"

namespace quelvo {

// Broadcast and destination are taken by value, so this frame owns them while `send` holds
// references across its wait.
Task<void> AdHocBroadcastStart::run(AdHocBroadcast broadcast, PublishDestination destination,
                                    OutputControl::StartTicket ticket) {
    const Outcome<void> sent = co_await outcomeOf(send(broadcast, destination, ticket));
    const std::exception_ptr& failure = sent.error();
    // A stop, cleanup or load retired the start: it has said what happened.
    if (!failure || !deps_.output.current(ticket)) co_return;
    deps_.notice.post(failureMessage(failure, couldNotStart));
}

Task<void> AdHocBroadcastStart::send(const AdHocBroadcast& broadcast,
                                     const PublishDestination& destination,
                                     OutputControl::StartTicket ticket) {
    if (!deps_.inputs.inputsReady()) throw QuelvoError(inputsChanged);
    const bool recording = co_await deps_.output.startArchive(ticket);
    // Inputs and loaded broadcast may change during the wait for the archive, so both are checked
    // again after it.
    if (!recording || !deps_.inputs.inputsReady() || !stillTheSame(broadcast)) {
        throw QuelvoError(notReady);
    }
    if (!deps_.output.current(ticket)) co_return;
    deps_.publisher.start(publishTargetOf(destination));
}

bool AdHocBroadcastStart::stillTheSame(const AdHocBroadcast& broadcast) const {
    const auto& loaded = deps_.broadcast.adHocSession().get();
    // Compared by id alone: an edited broadcast with the same id still counts, and none loaded
    // does not.
    return loaded && loaded->id() == broadcast.id();
}

}  // namespace quelvo
