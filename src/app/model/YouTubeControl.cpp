#include "model/YouTubeControl.hpp"

#include <utility>

namespace quelvo {

YouTubeControl::YouTubeControl(Dependencies dependencies) : deps_(dependencies) {}

bool YouTubeControl::usesVerifiedYouTubeLifecycle() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return (supportsYouTubeControl() && !schoolYouTubeEndControl()) ||
           (schoolYouTubeEndControl() && state && state->approved);
}

bool YouTubeControl::needsSchoolEndingChoice() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return schoolYouTubeEndControl() && !(state && state->approved) &&
           !deps_.broadcast.manualYouTubeEndingAccepted.get();
}

bool YouTubeControl::youtubeFresh() const {
    const auto& checked = deps_.broadcast.youtubeCheckedUptime;
    return checked && deps_.main.clock().now() - *checked < freshness;
}

bool YouTubeControl::readyOrUnderWay(const YouTubeControlState& state) {
    return state.is("ready") || state.is("testing") || state.is("live");
}

bool YouTubeControl::underExplicitControl(const YouTubeControlState& state) {
    return readyOrUnderWay(state) && state.autoStart == false && state.autoStop == false;
}

void YouTubeControl::acceptYouTubeState(YouTubeControlState state) {
    BroadcastState& broadcast = deps_.broadcast;
    const bool live = state.approved && state.is("live");
    broadcast.youtubeState.assign(std::move(state));
    broadcast.youtubeCheckedAt.assign(deps_.wallClock.now());
    broadcast.youtubeCheckedUptime = deps_.main.clock().now();
    if (!live) return;
    if (!broadcast.youtubeLiveAt.get()) broadcast.youtubeLiveAt.assign(deps_.wallClock.now());
    broadcast.broadcastWasStarted.assign(true);
}

}  // namespace quelvo
