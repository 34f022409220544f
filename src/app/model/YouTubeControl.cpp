#include "model/YouTubeControl.hpp"

#include <algorithm>
#include <utility>

namespace quelvo {

YouTubeControl::YouTubeControl(Dependencies dependencies) : deps_(dependencies) {
    deps_.control.attach(*this);
}

YouTubeControl::~YouTubeControl() {
    deps_.control.detach();
    freshnessEnd_.cancel();
}

bool YouTubeControl::usesVerifiedYouTubeLifecycle() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return (supportsYouTubeControl() && !schoolYouTubeEndControl()) ||
           (schoolYouTubeEndControl() && state && state->approved);
}

bool YouTubeControl::endingNotConnected() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return schoolYouTubeEndControl() && !(state && state->approved);
}

bool YouTubeControl::needsSchoolEndingChoice() const {
    return endingNotConnected() && !deps_.broadcast.manualYouTubeEndingAccepted.get();
}

bool YouTubeControl::youtubeFresh() const {
    const auto& checked = deps_.broadcast.youtubeCheckedUptime;
    return checked && deps_.main.clock().now() - *checked < freshness;
}

bool YouTubeControl::actionable(const YouTubeControlState* state) const {
    return state && supportsYouTubeControl() && !deps_.broadcast.youtubeBusy.get() &&
           youtubeFresh();
}

bool YouTubeControl::canStartYouTube() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return actionable(state ? &*state : nullptr) && state->canStart() &&
           deps_.outputState.publisherStatus()->state == "sending";
}

bool YouTubeControl::canEndYouTube() const {
    const auto& state = deps_.broadcast.youtubeState.get();
    return actionable(state ? &*state : nullptr) && state->canEnd();
}

bool YouTubeControl::readyOrUnderWay(const YouTubeControlState& state) {
    return state.is("ready") || state.is("testing") || state.is("live");
}

bool YouTubeControl::underExplicitControl(const YouTubeControlState& state) {
    return readyOrUnderWay(state) && state.autoStart == false && state.autoStop == false;
}

void YouTubeControl::acceptYouTubeState(YouTubeControlState state) {
    BroadcastState& broadcast = deps_.broadcast;
    const auto& previous = broadcast.youtubeState.get();
    if (state.approved || (previous && previous->approved)) {
        broadcast.manualYouTubeEndingAccepted.assign(false);
    }
    const bool approved = state.approved;
    const bool live = state.is("live");
    const bool complete = state.is("complete");
    broadcast.youtubeState.assign(std::move(state));
    broadcast.youtubeCheckedUptime = deps_.main.clock().now();
    broadcast.youtubeCheckedAt.assign(deps_.wallClock.now());
    watchFreshness();
    if (!approved) return;
    if (live || complete) clearYouTubeNotice(transitioningText);
    deps_.control.approvedStateAccepted();
    if (live) {
        deps_.outputState.noteBroadcastStarted();
        if (!broadcast.youtubeLiveAt.get()) broadcast.youtubeLiveAt.assign(deps_.wallClock.now());
    }
    if (complete) {
        broadcast.youtubeEndConfirmed.assign(true);
        if (deps_.outputState.publisherStatus()->state != "idle") deps_.publisher.stop();
    }
}

void YouTubeControl::forgetCheckTime() {
    freshnessEnd_.cancel();
    deps_.broadcast.youtubeCheckedUptime.reset();
    deps_.broadcast.youtubeCheckedAt.assign(std::nullopt);
}

void YouTubeControl::watchFreshness() {
    freshnessEnd_.cancel();
    BroadcastState& broadcast = deps_.broadcast;
    freshnessEnd_ = deps_.main.postAfter(
        freshness, [&broadcast] { broadcast.youtubeCheckedAt.changed().emit(); });
}

void YouTubeControl::clearYouTubeNotice(const std::string& text) {
    BroadcastState& broadcast = deps_.broadcast;
    if (broadcast.notice().get() == text) broadcast.setNotice(std::nullopt);
    broadcast.withdrawOperatorMessages(text);
}

}  // namespace quelvo
