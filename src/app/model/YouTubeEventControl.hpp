#pragma once

#include "model/YouTubeControlState.hpp"
#include "platform/Task.hpp"

namespace quelvo {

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
};

}  // namespace quelvo
