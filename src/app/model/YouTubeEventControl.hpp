#pragma once

#include "model/Published.hpp"
#include "platform/Task.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

class YouTubeControl;

// What the model asks of YouTube event control for the loaded broadcast: whether it applies,
// whether the school ends the event, and the event's state from the control endpoint.
class YouTubeEventControl {
  public:
    virtual ~YouTubeEventControl() = default;

    virtual bool supportsYouTubeControl() const = 0;
    virtual bool schoolYouTubeEndControl() const = 0;
    // A client of the control endpoint exists for the loaded broadcast.
    virtual bool hasClient() const = 0;
    // Resumes on the caller's executor; throws when the endpoint cannot tell.
    virtual Task<YouTubeControlState> status() = 0;
    // An approval request, start or end runs: nothing else may start meanwhile.
    virtual const Published<bool>& busy() const = 0;
    // A status check runs.
    virtual const Published<bool>& statusChecking() const = 0;

    // The model's part, once, before anything else is asked; it outlives this object's use.
    virtual void attach(YouTubeControl&) {}
    // The model's part is going: nothing of it may be touched from now on.
    virtual void detach() {}
    // After the model took an approved state: what the approval withdraws besides.
    virtual void approvedStateAccepted() {}
    // After the model forgot the previous broadcast's control: what this holds of it goes too.
    virtual void controlReset() {}
};

}  // namespace quelvo
