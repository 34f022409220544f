#pragma once

#include <string>

#include "model/BroadcastState.hpp"
#include "model/PublisherControl.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeEventControl.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The model's view of YouTube event control for the loaded broadcast: which lifecycle applies,
// whether the operator still owes the ending choice, how fresh the event's state is, and what a
// state the endpoint reported does to the broadcast.
class YouTubeControl {
  public:
    // A status read this long ago or more is stale.
    static constexpr Nanoseconds freshness = std::chrono::seconds(30);
    static constexpr const char* transitioningText =
        "YouTube is transitioning. Check Status; do not create a replacement.";

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        WindowRequests& window;
        YouTubeEventControl& control;
        const WallClock& wallClock;
        PublisherControl& publisher;
    };

    explicit YouTubeControl(Dependencies dependencies);
    ~YouTubeControl();
    YouTubeControl(const YouTubeControl&) = delete;
    YouTubeControl& operator=(const YouTubeControl&) = delete;

    BroadcastState& broadcast() { return deps_.broadcast; }
    const BroadcastState& broadcast() const { return deps_.broadcast; }
    // Where the event control asks for the main window's screens.
    WindowRequests& window() { return deps_.window; }
    Executor& main() { return deps_.main; }
    const WallClock& wallClock() const { return deps_.wallClock; }

    bool supportsYouTubeControl() const { return deps_.control.supportsYouTubeControl(); }
    bool schoolYouTubeEndControl() const { return deps_.control.schoolYouTubeEndControl(); }
    bool hasClient() const { return deps_.control.hasClient(); }
    Task<YouTubeControlState> status() { return deps_.control.status(); }

    bool usesVerifiedYouTubeLifecycle() const;
    // The school ends the event, and no approval of it is known.
    bool endingNotConnected() const;
    bool needsSchoolEndingChoice() const;
    // Measured on the main executor's monotonic clock, so a wall clock set back keeps no
    // old state fresh.
    bool youtubeFresh() const;
    // No control action runs, the state is fresh and lets the event start (and the program is
    // being sent) or end now.
    bool canStartYouTube() const;
    bool canEndYouTube() const;
    // The event is ready, testing or live.
    static bool readyOrUnderWay(const YouTubeControlState& state);
    // Besides, neither automatic start nor automatic stop is reported on: we alone start and
    // stop it.
    static bool underExplicitControl(const YouTubeControlState& state);

    // Keeps the endpoint's report with the time it was read and follows it: an approval that
    // arrives or goes voids a manual-ending choice, "live" marks the broadcast started, and
    // "complete" confirms the end and stops sending while the recording goes on.
    void acceptYouTubeState(YouTubeControlState state);
    // Marks the state stale: nothing is started or ended on it until a new one arrives.
    void forgetCheckTime();
    // Withdraws `text` from the notice and from the status bar's memory of messages.
    void clearYouTubeNotice(const std::string& text);

  private:
    bool actionable(const YouTubeControlState* state) const;
    // Tells the views when the state turns stale by time alone.
    void watchFreshness();

    Dependencies deps_;
    TimerHandle freshnessEnd_;
};

}  // namespace quelvo
