#pragma once

#include "model/BroadcastState.hpp"
#include "model/YouTubeEventControl.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The model's view of YouTube event control for the loaded broadcast: which lifecycle applies,
// whether the operator still owes the ending choice, and how fresh the event's state is.
class YouTubeControl {
  public:
    // A status read this long ago or more is stale.
    static constexpr Nanoseconds freshness = std::chrono::seconds(30);

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        YouTubeEventControl& control;
        const WallClock& wallClock;
    };

    explicit YouTubeControl(Dependencies dependencies);

    bool supportsYouTubeControl() const { return deps_.control.supportsYouTubeControl(); }
    bool schoolYouTubeEndControl() const { return deps_.control.schoolYouTubeEndControl(); }
    bool hasClient() const { return deps_.control.hasClient(); }
    Task<YouTubeControlState> status() { return deps_.control.status(); }

    bool usesVerifiedYouTubeLifecycle() const;
    bool needsSchoolEndingChoice() const;
    // Measured on the main executor's monotonic clock, so a wall clock set back keeps no
    // old state fresh.
    bool youtubeFresh() const;
    // The event is ready, testing or live.
    static bool readyOrUnderWay(const YouTubeControlState& state);
    // Besides, neither automatic start nor automatic stop is reported on: we alone start and
    // stop it.
    static bool underExplicitControl(const YouTubeControlState& state);

    // Keeps the endpoint's report with the time it was read.
    void acceptYouTubeState(YouTubeControlState state);

  private:
    Dependencies deps_;
};

}  // namespace quelvo
