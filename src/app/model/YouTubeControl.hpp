#pragma once

#include <optional>
#include <string>

#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/Published.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeEventControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

class GameLoading;
class OperatorMessages;

// The model's view of YouTube event control for the loaded broadcast: the event's state, which
// lifecycle applies, whether the operator still owes the ending choice, how fresh the event's
// state is, and what a state the endpoint reported does to the broadcast. Whether an action or a
// status check runs is the event control's own to say.
class YouTubeControl {
  public:
    // A status read this long ago or more is stale.
    static constexpr Nanoseconds freshness = std::chrono::seconds(30);
    static constexpr const char* transitioningText =
        "YouTube is transitioning. Check Status; do not create a replacement.";

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        WindowRequests& window;
        OutputControl& output;
        YouTubeEventControl& control;
        const WallClock& wallClock;
        PublisherControl& publisher;
        // Made after this part; only called once both exist.
        OperatorMessages& messages;
        const GameLoading& loading;
    };

    explicit YouTubeControl(Dependencies dependencies);
    ~YouTubeControl();
    YouTubeControl(const YouTubeControl&) = delete;
    YouTubeControl& operator=(const YouTubeControl&) = delete;

    BroadcastState& broadcast() { return deps_.broadcast; }
    const BroadcastState& broadcast() const { return deps_.broadcast; }
    // YouTube's own notice, which the event control posts and clears.
    const OperatorNotices::Slot& notice() const { return deps_.notice; }
    // Where the event control asks for the main window's screens.
    WindowRequests& window() { return deps_.window; }
    const GameLoading& loading() const { return deps_.loading; }
    Executor& main() { return deps_.main; }
    const WallClock& wallClock() const { return deps_.wallClock; }

    bool supportsYouTubeControl() const { return deps_.control.supportsYouTubeControl(); }
    bool schoolYouTubeEndControl() const { return deps_.control.schoolYouTubeEndControl(); }
    bool hasClient() const { return deps_.control.hasClient(); }
    Task<YouTubeControlState> status() { return deps_.control.status(); }

    // The event control's own flags: an approval request, start or end runs; a status check
    // runs.
    const Published<bool>& youtubeBusy() const { return deps_.control.busy(); }
    const Published<bool>& youtubeStatusChecking() const { return deps_.control.statusChecking(); }
    // The endpoint's last report on the event.
    const Published<std::optional<YouTubeControlState>>& youtubeState() const {
        return youtubeState_;
    }
    // When that report was read; none once it is known to be stale.
    const Published<std::optional<WallTime>>& youtubeCheckedAt() const { return youtubeCheckedAt_; }
    // When the event was first confirmed live.
    const Published<std::optional<WallTime>>& youtubeLiveAt() const { return youtubeLiveAt_; }
    // Where the school ends the event and no approval is known: the operator ends it by hand.
    const Published<bool>& manualYouTubeEndingAccepted() const {
        return manualYouTubeEndingAccepted_;
    }
    // The event is ended, as YouTube reported or as the operator confirmed.
    const Published<bool>& youtubeEndConfirmed() const { return youtubeEndConfirmed_; }

    // The approved state says the event is complete.
    bool youtubeEventComplete() const;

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
    // The approval is gone: its state goes, and with it a manual-ending choice.
    void approvalLost();
    // Where the school ends the event and no approval is known, keeps whether the operator ends
    // it by hand.
    void chooseEnding(bool manualEnding);
    // The operator reports the event ended outside the program.
    void confirmEnded() { youtubeEndConfirmed_.assign(true); }
    // The broadcast that follows has an event not ended yet.
    void forgetEnd() { youtubeEndConfirmed_.assign(false); }
    // Forgets the previous broadcast's YouTube control: its state, notices and sheets, but not
    // whether its event ended.
    void resetYouTubeControl();
    // Withdraws `text` from the notice and from the status bar's memory of messages.
    void clearYouTubeNotice(const std::string& text);

  private:
    bool actionable(const YouTubeControlState* state) const;
    // Tells the views when the state turns stale by time alone.
    void watchFreshness();

    Dependencies deps_;
    TimerHandle freshnessEnd_;
    Published<std::optional<YouTubeControlState>, YouTubeControl> youtubeState_;
    Published<std::optional<WallTime>, YouTubeControl> youtubeCheckedAt_;
    // The same read on the main executor's monotonic clock, which ages it.
    std::optional<Nanoseconds> checkedUptime_;
    Published<std::optional<WallTime>, YouTubeControl> youtubeLiveAt_;
    Published<bool, YouTubeControl> manualYouTubeEndingAccepted_;
    Published<bool, YouTubeControl> youtubeEndConfirmed_;
};

}  // namespace quelvo
