/*
 * Derives the status chips and operator messages from the other model parts on each read, and
 * stores the memory that OperatorMessageRetention works on. A change in a watched property reaches
 * inputChanged(), which emits `changed` and, if the derived messages differ from the last ones,
 * `activeChanged`. A live Reconciling answers the latter, and its timer, by updating the memory.
 * Each memory operation copies the four stored lists into a retention value, alters that and
 * stores it back through keepOperatorMessageRetention(), apart from the two that touch only the
 * dismissed list.
 */
#include "model/OperatorMessages.hpp"

#include <algorithm>
#include <utility>

#include "model/BroadcastChecklist.hpp"

namespace quelvo {

namespace {

// The fold expression connects the same slot to every property passed and records each connection,
// so the destructor can end them all.
template <typename... Properties>
void watch(std::vector<sigc::connection>& connections, const sigc::slot<void()>& slot,
           const Properties&... properties) {
    (connections.push_back(properties.changed().connect(slot)), ...);
}

}  // namespace

// The callbacks hold a reference to `messages`, which therefore must outlive this object.
OperatorMessages::Reconciling::Reconciling(OperatorMessages& messages) {
    auto reconcile = [&messages] {
        messages.reconcileDismissedOperatorMessages(messages.uptime());
    };
    reconcile();
    onChange_ = messages.activeChanged.connect(reconcile);
    // The timer is needed besides the signal because a hold running out is a matter of time alone:
    // nothing in the active messages changes when a cleared warning reaches its eight seconds.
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
    // The held and dismissed lists are watched too, so a change of memory emits `changed`.
    // situation() reads neither of them, so such a change by itself does not alter the active
    // messages or set off another reconciliation.
    watch(watched_, slot, deps_.program.status(), deps_.output.publisherStatus(),
          deps_.notices.notices(), deps_.checks.checkFeedback(), b.gameSession(), b.adHocSession(),
          b.relaySession(), b.scoringRehearsalSelected(), deps_.scores.scoreStatus(),
          deps_.youtube.youtubeEndConfirmed(), deps_.program.archiveWasStarted(),
          deps_.output.broadcastWasStarted(), deps_.output.outputStarting(),
          deps_.youtube.youtubeState(), deps_.youtube.youtubeCheckedAt(), heldOperatorMessages_,
          dismissedOperatorMessages_);
    watch(watched_, slot, i.videoID(), i.secondaryVideoID(), i.thirdVideoID(), i.audioID(),
          i.ambientID(), i.testTone(), i.muted(), i.pipVisible(), i.pipCamera());
    watch(watched_, slot, deps_.content.scoreboard(), deps_.content.breakMessage(),
          deps_.storage.storageSpace(), deps_.storage.storageChecked(),
          deps_.clocks.controllerClockWarning(), deps_.health.healthHistoryIssue(),
          deps_.health.remoteHealthIssue(), deps_.localScoring.localScoringGameID());
    // After the observers above, so the status bar reconciles before a dismissal is forgotten.
    watched_.push_back(deps_.notices.posted().connect(
        [this](const std::string& text) { showDismissedAgain(text); }));
    // Feedback is already watched above for its effect on the messages; this second observer only
    // lifts a dismissal. Cleared feedback has no text and is ignored.
    watched_.push_back(deps_.checks.checkFeedback().changed().connect([this] {
        if (const auto& feedback = deps_.checks.checkFeedback().get()) {
            showDismissedAgain(feedback->text);
        }
    }));
    // Gives inputChanged() a baseline, so the first notification is compared with the present
    // messages and not with an empty list.
    active_ = operatorMessages();
}

OperatorMessages::~OperatorMessages() {
    // Destroying a sigc::connection does not disconnect it, and the slots capture `this`, so each
    // one is ended explicitly.
    for (sigc::connection& connection : watched_) connection.disconnect();
}

void OperatorMessages::inputChanged() {
    std::vector<OperatorMessage> active = operatorMessages();
    const bool activeMoved = active != active_;
    // Stored before any signal goes out, because handlers can lead back here. When a new warning
    // appears, `activeChanged` makes Reconciling hold it, the held list changes, and the nested
    // call finds the active messages equal to active_, so it emits `changed` alone.
    active_ = std::move(active);
    changed.emit();
    if (activeMoved) activeChanged.emit();
}

OperatorSituation OperatorMessages::situation() const {
    const BroadcastState& b = deps_.broadcast;
    const InputSettings& i = deps_.inputs;
    const std::optional<PublishDestination> destination = b.destination();
    // Designated initializers must follow the order in which OperatorSituation declares its
    // fields. A new field also needs its source watched in the constructor, or a change there
    // alone emits nothing.
    return {
        .status = deps_.program.status().get(),
        .publisherState = deps_.output.publisherStatus()->state,
        .publisherMessage = OutputControl::shownMessage(deps_.output.publisherStatus().get()),
        .storageChecked = deps_.storage.storageChecked().get(),
        .storageSpace = deps_.storage.storageSpace().get(),
        .controllerClockWarning = deps_.clocks.controllerClockWarning().get(),
        .healthHistoryIssue = deps_.health.healthHistoryIssue().get(),
        .remoteHealthIssue = deps_.health.remoteHealthIssue().get(),
        .notices = deps_.notices.texts(),
        .checkFeedback = deps_.checks.checkFeedback().get(),
        .gameSession = b.gameSession()->has_value(),
        .adHocSession = b.adHocSession()->has_value(),
        .localScoring = deps_.localScoring.localScoringGameID()->has_value(),
        .scoringRehearsalSelected = b.scoringRehearsalSelected().get(),
        .hasLoadedSession = b.hasLoadedSession(),
        .scoreboardStale = deps_.content.scoreboard()->stale,
        .scoreStatus = deps_.scores.scoreStatus().get(),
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
        .checklistStatus = BroadcastChecklist::status(deps_.checklist.snapshot()),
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
    // Reading does not reconcile, so a held message stays listed past its time until the next
    // reconciliation removes it.
    return operatorMessageRetention().visible(operatorMessages());
}

void OperatorMessages::reconcileDismissedOperatorMessages(double now) {
    OperatorMessageRetention retention = operatorMessageRetention();
    retention.reconcile(operatorMessages(), now);
    keepOperatorMessageRetention(std::move(retention));
}

void OperatorMessages::dismissOperatorMessages() {
    // Brings the held list up to date first, so expired messages are gone and current warnings are
    // held when the dismissal copies both lists. A dismissed warning that clears then stays hidden
    // for the rest of its hold.
    reconcileDismissedOperatorMessages(uptime());
    OperatorMessageRetention retention = operatorMessageRetention();
    retention.dismiss(operatorMessages());
    keepOperatorMessageRetention(std::move(retention));
}

double OperatorMessages::uptime() const {
    return toSeconds(deps_.main.clock().now());
}

OperatorMessageRetention OperatorMessages::operatorMessageRetention() const {
    // The values are positional and must match the field order of OperatorMessageRetention: held,
    // dismissed, lastSeen, previouslyActive.
    return {heldOperatorMessages_.get(), dismissedOperatorMessages_.get(), operatorMessageLastSeen_,
            operatorMessagePreviouslyActive_};
}

void OperatorMessages::keepOperatorMessageRetention(OperatorMessageRetention retention) {
    // The lists are compared one by one because lastSeen gets a new time at every tick while a
    // warning is active, so comparing whole retention values would report a change each time.
    if (retention.held != heldOperatorMessages_.get()) {
        heldOperatorMessages_.assign(std::move(retention.held));
    }
    if (retention.dismissed != dismissedOperatorMessages_.get()) {
        dismissedOperatorMessages_.assign(std::move(retention.dismissed));
    }
    operatorMessageLastSeen_ = std::move(retention.lastSeen);
    operatorMessagePreviouslyActive_ = std::move(retention.previouslyActive);
}

void OperatorMessages::clearOperatorMessageRetention() {
    // Messages that are still active return to the held list as new ones at the next
    // reconciliation.
    keepOperatorMessageRetention({});
}

void OperatorMessages::withdrawOperatorMessages(const std::string& text) {
    OperatorMessageRetention retention = operatorMessageRetention();
    retention.withdraw(text);
    keepOperatorMessageRetention(std::move(retention));
}

void OperatorMessages::forgetDismissedOperatorMessages() {
    // Held messages and their timing stay, so a dismissed warning that has cleared but is still
    // held is listed again as resolved.
    dismissedOperatorMessages_.assign({});
}

void OperatorMessages::showDismissedAgain(const std::string& text) {
    std::vector<OperatorMessage> dismissed = dismissedOperatorMessages_.get();
    // Matches by text alone, whatever the severity. This is needed because a dismissal lasts as
    // long as its message is active or held: a notice dismissed and posted again three seconds
    // later would otherwise stay hidden.
    const auto removed = std::erase_if(
        dismissed, [&](const OperatorMessage& message) { return message.text == text; });
    if (removed > 0) dismissedOperatorMessages_.assign(std::move(dismissed));
}

}  // namespace quelvo
