/*
 * Keeps the last report on the event together with its age, and derives from both what the
 * operator may do. Reports enter through acceptYouTubeState(), which updates the published values
 * first and then acts on the output, the publisher and the notices. The event control is attached
 * on construction and called back when an approved state is taken or the control is reset.
 */
#include "model/YouTubeControl.hpp"

#include <algorithm>
#include <utility>

#include "model/OperatorMessages.hpp"

namespace quelvo {

YouTubeControl::YouTubeControl(Dependencies dependencies) : deps_(dependencies) {
    deps_.control.attach(*this);
}

YouTubeControl::~YouTubeControl() {
    // Detaching comes first, while the fields still exist; the timer's callback captures this, so
    // it must not outlive them.
    deps_.control.detach();
    freshnessEnd_.cancel();
}

bool YouTubeControl::youtubeEventComplete() const {
    const auto& state = youtubeState_.get();
    return state && state->approved && state->is("complete");
}

// Without school ending, support alone is enough; with it, the event must also be approved.
bool YouTubeControl::usesVerifiedYouTubeLifecycle() const {
    const auto& state = youtubeState_.get();
    return (supportsYouTubeControl() && !schoolYouTubeEndControl()) ||
           (schoolYouTubeEndControl() && state && state->approved);
}

bool YouTubeControl::endingNotConnected() const {
    const auto& state = youtubeState_.get();
    return schoolYouTubeEndControl() && !(state && state->approved);
}

bool YouTubeControl::needsSchoolEndingChoice() const {
    return endingNotConnected() && !manualYouTubeEndingAccepted_.get();
}

// Exactly 30 seconds is already stale, and so is a state with no check time.
bool YouTubeControl::youtubeFresh() const {
    return checkedUptime_ && deps_.main.clock().now() - *checkedUptime_ < freshness;
}

bool YouTubeControl::actionable(const YouTubeControlState* state) const {
    return state && supportsYouTubeControl() && !youtubeBusy().get() && youtubeFresh();
}

bool YouTubeControl::canStartYouTube() const {
    const auto& state = youtubeState_.get();
    return actionable(state ? &*state : nullptr) && state->canStart() &&
           deps_.output.publisherStatus()->state == "sending";
}

bool YouTubeControl::canEndYouTube() const {
    const auto& state = youtubeState_.get();
    return actionable(state ? &*state : nullptr) && state->canEnd();
}

bool YouTubeControl::readyOrUnderWay(const YouTubeControlState& state) {
    return state.is("ready") || state.is("testing") || state.is("live");
}

// An automatic setting that was not reported is not equal to false, so an unknown one fails this
// test.
bool YouTubeControl::underExplicitControl(const YouTubeControlState& state) {
    return readyOrUnderWay(state) && state.autoStart == false && state.autoStop == false;
}

void YouTubeControl::acceptYouTubeState(YouTubeControlState state) {
    const auto& previous = youtubeState_.get();
    // The previous state is a reference into youtubeState_, so it has to be read before the
    // assignment below replaces it.
    if (state.approved || (previous && previous->approved)) {
        manualYouTubeEndingAccepted_.assign(false);
    }
    const bool approved = state.approved;
    const bool live = state.is("live");
    const bool complete = state.is("complete");
    youtubeState_.assign(std::move(state));
    checkedUptime_ = deps_.main.clock().now();
    youtubeCheckedAt_.assign(deps_.wallClock.now());
    watchFreshness();
    // An unapproved report is still kept and timed, but moves nothing else.
    if (!approved) return;
    if (live || complete) clearYouTubeNotice(transitioningText);
    deps_.control.approvedStateAccepted();
    if (live) {
        deps_.output.noteBroadcastStarted();
        // Later "live" reports leave the first time in place.
        if (!youtubeLiveAt_.get()) youtubeLiveAt_.assign(deps_.wallClock.now());
    }
    if (complete) {
        youtubeEndConfirmed_.assign(true);
        if (deps_.output.publisherStatus()->state != "idle") deps_.publisher.stop();
    }
}

void YouTubeControl::forgetCheckTime() {
    freshnessEnd_.cancel();
    checkedUptime_.reset();
    youtubeCheckedAt_.assign(std::nullopt);
}

void YouTubeControl::approvalLost() {
    manualYouTubeEndingAccepted_.assign(false);
    youtubeState_.assign(std::nullopt);
}

void YouTubeControl::chooseEnding(bool manualEnding) {
    if (endingNotConnected()) manualYouTubeEndingAccepted_.assign(manualEnding);
}

void YouTubeControl::resetYouTubeControl() {
    manualYouTubeEndingAccepted_.assign(false);
    deps_.window.close(Sheet::youtubeLaptopApproval);
    youtubeState_.assign(std::nullopt);
    youtubeCheckedAt_.assign(std::nullopt);
    checkedUptime_.reset();
    youtubeLiveAt_.assign(std::nullopt);
    deps_.control.controlReset();
}

void YouTubeControl::watchFreshness() {
    freshnessEnd_.cancel();
    // The time itself does not change; the signal only makes listeners ask youtubeFresh() again,
    // which by then is false.
    freshnessEnd_ = deps_.main.postAfter(freshness, [this] { youtubeCheckedAt_.changed().emit(); });
}

void YouTubeControl::clearYouTubeNotice(const std::string& text) {
    deps_.notice.clearIf(text);
    deps_.messages.withdrawOperatorMessages(text);
}

}  // namespace quelvo
