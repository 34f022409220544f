#include "model/OperatorMessages.hpp"

#include "model/BroadcastChecklist.hpp"

namespace quelvo {

namespace {

template <typename... Properties>
void watch(std::vector<sigc::connection>& connections, const sigc::slot<void()>& slot,
           const Properties&... properties) {
    (connections.push_back(properties.changed().connect(slot)), ...);
}

}  // namespace

OperatorMessages::Reconciling::Reconciling(OperatorMessages& messages) {
    auto reconcile = [&messages] {
        messages.reconcileDismissedOperatorMessages(messages.uptime());
    };
    reconcile();
    onChange_ = messages.activeChanged.connect(reconcile);
    timer_ = messages.deps_.main.repeat(messages.deps_.main.clock().now() + reconcilePeriod,
                                        reconcilePeriod, Nanoseconds(0), reconcile);
}

OperatorMessages::Reconciling::~Reconciling() {
    timer_.cancel();
    onChange_.disconnect();
}

OperatorMessages::OperatorMessages(Dependencies dependencies) : deps_(std::move(dependencies)) {
    const BroadcastState& b = deps_.broadcast;
    const InputSettings& i = deps_.inputs;
    const auto slot = [this] { inputChanged(); };
    watch(watched_, slot, deps_.program.status(), deps_.outputState.publisherStatus(), b.notice(),
          deps_.checks.checkFeedback(), b.gameSession, b.adHocSession, b.relaySession,
          b.scoringRehearsalSelected, b.scoreStatus, b.youtubeEndConfirmed,
          deps_.program.archiveWasStarted(), deps_.outputState.broadcastWasStarted(),
          deps_.outputState.outputStarting(), b.youtubeState, b.youtubeCheckedAt,
          b.heldOperatorMessages, b.dismissedOperatorMessages);
    watch(watched_, slot, i.videoID(), i.secondaryVideoID(), i.thirdVideoID(), i.audioID(),
          i.ambientID(), i.testTone(), i.muted(), i.pipVisible(), i.pipCamera());
    watch(watched_, slot, deps_.content.scoreboard(), deps_.content.breakMessage(),
          deps_.storage.storageSpace(), deps_.storage.storageChecked(),
          deps_.clocks.controllerClockWarning(), deps_.health.healthHistoryIssue,
          deps_.health.remoteHealthIssue(), deps_.localScoring.localScoringGameID());
    active_ = operatorMessages();
}

OperatorMessages::~OperatorMessages() {
    for (sigc::connection& connection : watched_) connection.disconnect();
}

void OperatorMessages::inputChanged() {
    std::vector<OperatorMessage> active = operatorMessages();
    const bool activeMoved = active != active_;
    active_ = std::move(active);
    changed.emit();
    if (activeMoved) activeChanged.emit();
}

OperatorSituation OperatorMessages::situation() const {
    const BroadcastState& b = deps_.broadcast;
    const InputSettings& i = deps_.inputs;
    const std::optional<PublishDestination> destination = b.destination();
    return {
        .status = deps_.program.status().get(),
        .publisherState = deps_.outputState.publisherStatus()->state,
        .publisherMessage = OutputControl::shownMessage(deps_.outputState.publisherStatus().get()),
        .storageChecked = deps_.storage.storageChecked().get(),
        .storageSpace = deps_.storage.storageSpace().get(),
        .controllerClockWarning = deps_.clocks.controllerClockWarning().get(),
        .healthHistoryIssue = deps_.health.healthHistoryIssue.get(),
        .remoteHealthIssue = deps_.health.remoteHealthIssue().get(),
        .notice = b.notice().get(),
        .checkFeedback = deps_.checks.checkFeedback().get(),
        .gameSession = b.gameSession->has_value(),
        .adHocSession = b.adHocSession->has_value(),
        .localScoring = deps_.localScoring.localScoringGameID()->has_value(),
        .scoringRehearsalSelected = b.scoringRehearsalSelected.get(),
        .hasLoadedSession = b.hasLoadedSession(),
        .scoreboardStale = deps_.content.scoreboard()->stale,
        .scoreStatus = b.scoreStatus.get(),
        .audioID = i.audioID().get(),
        .ambientID = i.ambientID().get(),
        .testTone = i.testTone().get(),
        .pipVisible = i.pipVisible().get(),
        .pipCamera = i.pipCamera().get(),
        .pipHealthy = i.pipHealthy(),
        .breakMessage = deps_.content.breakMessage().get(),
        .cameraIDs = {i.cameraID(CameraSlot::one), i.cameraID(CameraSlot::two),
                      i.cameraID(CameraSlot::three)},
        .destinationServer =
            destination ? std::optional<std::string>(destination->server()) : std::nullopt,
        .isNFHS = b.isNFHS(),
        .checklistStatus = BroadcastChecklist::status(
            BroadcastChecklist::of(deps_.youtube, deps_.checks, deps_.program, deps_.outputState)),
        .broadcastNote = deps_.output.broadcastNote(),
        .commentaryNote = i.commentaryNote(),
    };
}

std::vector<OperatorStatus> OperatorMessages::operatorStatuses() const {
    return situation().operatorStatuses();
}

std::vector<OperatorMessage> OperatorMessages::operatorMessages() const {
    return situation().operatorMessages();
}

std::vector<OperatorMessage> OperatorMessages::visibleOperatorMessages() const {
    return deps_.broadcast.operatorMessageRetention().visible(operatorMessages());
}

void OperatorMessages::reconcileDismissedOperatorMessages(double now) {
    OperatorMessageRetention retention = deps_.broadcast.operatorMessageRetention();
    retention.reconcile(operatorMessages(), now);
    deps_.broadcast.keepOperatorMessageRetention(std::move(retention));
}

void OperatorMessages::dismissOperatorMessages() {
    reconcileDismissedOperatorMessages(uptime());
    OperatorMessageRetention retention = deps_.broadcast.operatorMessageRetention();
    retention.dismiss(operatorMessages());
    deps_.broadcast.keepOperatorMessageRetention(std::move(retention));
}

double OperatorMessages::uptime() const {
    return toSeconds(deps_.main.clock().now());
}

}  // namespace quelvo
