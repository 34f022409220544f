#include "model/BroadcastState.hpp"

#include <algorithm>
#include <utility>

namespace quelvo {

BroadcastState::BroadcastState(bool relayTestMode) : relayTestMode_(relayTestMode) {}

void BroadcastState::setNotice(std::optional<std::string> text) {
    notice_.assign(text);
    if (text) showDismissedAgain(*text);
}

void BroadcastState::showDismissedAgain(const std::string& text) {
    std::vector<OperatorMessage> dismissed = dismissedOperatorMessages.get();
    const auto removed = std::erase_if(
        dismissed, [&](const OperatorMessage& message) { return message.text == text; });
    if (removed > 0) dismissedOperatorMessages.assign(std::move(dismissed));
}

bool BroadcastState::isLocalOnly() const {
    const auto& adHoc = adHocSession.get();
    if (adHoc && adHoc->isDemo()) return true;
    if (scoringRehearsalSelected.get()) return true;
    return adHoc && !adHoc->destination();
}

bool BroadcastState::hasLoadedSession() const {
    if (relayTestMode_) return relaySession.get().has_value();
    return gameSession.get() || adHocSession.get() || scoringRehearsalSelected.get();
}

std::optional<PublishDestination> BroadcastState::destination() const {
    if (adHocSession.get() && adHocSession.get()->destination()) {
        return adHocSession.get()->destination();
    }
    if (gameSession.get()) return gameSession.get()->destination;
    return std::nullopt;
}

std::optional<Url> BroadcastState::watchURL() const {
    if (adHocSession.get() && adHocSession.get()->watchURL()) {
        return adHocSession.get()->watchURL();
    }
    if (gameSession.get()) return gameSession.get()->watchURL;
    return std::nullopt;
}

bool BroadcastState::youtubeEventComplete() const {
    return youtubeState.get() && youtubeState.get()->approved && youtubeState.get()->is("complete");
}

bool BroadcastState::sendingPaused() const {
    return broadcastWasStarted.get() && !isLocalOnly() && !youtubeEndConfirmed.get() &&
           !youtubeEventComplete() && !publisherStatus->active() && !outputStarting.get();
}

std::string BroadcastState::broadcastTitle() const {
    if (scoringRehearsalSelected.get()) {
        const auto& game = latestGame.get();
        if (!game) return "Local scoring rehearsal";
        return game->team.name + " vs " + game->opponent + " · Scoring rehearsal";
    }
    if (adHocSession.get()) return adHocSession.get()->title();
    if (gameSession.get()) return gameSession.get()->title();
    if (relaySession.get()) return relaySession.get()->title;
    return "";
}

bool BroadcastState::isNFHS() const {
    return gameSession.get() &&
           gameSession.get()->destination.provider() == BroadcastProvider::nfhs;
}

bool BroadcastState::checklistFinished() const {
    const bool ended = youtubeEndConfirmed.get() || (isLocalOnly() && archiveWasStarted.get());
    return ended && !status->running && !status->recording && !status->finalizing &&
           publisherStatus->state == "idle" && !outputStarting.get();
}

OperatorMessageRetention BroadcastState::operatorMessageRetention() const {
    return {heldOperatorMessages.get(), dismissedOperatorMessages.get(), operatorMessageLastSeen,
            operatorMessagePreviouslyActive};
}

void BroadcastState::keepOperatorMessageRetention(OperatorMessageRetention retention) {
    if (retention.held != heldOperatorMessages.get()) {
        heldOperatorMessages.assign(std::move(retention.held));
    }
    if (retention.dismissed != dismissedOperatorMessages.get()) {
        dismissedOperatorMessages.assign(std::move(retention.dismissed));
    }
    operatorMessageLastSeen = std::move(retention.lastSeen);
    operatorMessagePreviouslyActive = std::move(retention.previouslyActive);
}

void BroadcastState::clearOperatorMessageRetention() {
    keepOperatorMessageRetention({});
}

void BroadcastState::withdrawOperatorMessages(const std::string& text) {
    OperatorMessageRetention retention = operatorMessageRetention();
    retention.withdraw(text);
    keepOperatorMessageRetention(std::move(retention));
}

void BroadcastState::resetYouTubeControl() {
    manualYouTubeEndingAccepted.assign(false);
    youtubeStatusChecking.assign(false);
    youtubeState.assign(std::nullopt);
    youtubeCheckedAt.assign(std::nullopt);
    youtubeCheckedUptime.reset();
    youtubeLiveAt.assign(std::nullopt);
    youtubeControlReset.emit();
}

}  // namespace quelvo
