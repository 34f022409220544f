/*
 * Carries a send from the operator's request to the publisher's start, and ends it again. goLive
 * picks the relay, ad-hoc or game path; each takes a ticket from beginStart and runs as a task on
 * the main executor. The game path resolves the assignment again, confirms YouTube where that
 * applies, gets the recording running and only then starts the publisher. renewStartToken retires
 * the starts under way, so code that resumes after an await must check its ticket before it acts.
 * Publisher reports return through acceptPublisherStatus, which derives the on-air time and the
 * started mark from them.
 */
#include "model/OutputControl.hpp"

#include <utility>

#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"
#include "engine/EngineControl.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/GameSession.hpp"
#include "games/PublishDestination.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/FailureMessage.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/PublishTargetOf.hpp"
#include "model/PublishedChange.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/ScopedFlag.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/Executor.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {
namespace {

const char* const assignmentChanged =
    "The event assignment changed. Reload the game and reconfirm the destination.";
const char* const approveYouTubeFirst = "Approve YouTube control first.";
const char* const youtubeNotReady = "YouTube is not ready. Check Status before sending.";
const char* const endingChanged =
    "YouTube ending approval changed. Confirm readiness again before sending.";
const char* const inputsNotReady =
    "Inputs or live scores are not ready. Check health before publishing.";
const char* const archiveDidNotStart = "Local archive did not start; publishing was not started.";
// Used once startArchive has returned true, so unlike the texts above it has to say that the
// recording goes on.
const char* const endingChangedWhileRecording =
    "YouTube ending approval changed while recording started. Confirm readiness again before "
    "sending; local recording continues.";
const char* const preflightFailed = "Preflight failed. Nothing was published.";

// Thrown past every await of a start whose token was renewed; it ends the start unseen.
struct StartRetired {};

// Only the game, the destination, the watch address as text and the NFHS part are compared. A
// resolved session that differs in another field still counts as the same send.
bool sameSend(const GameSession& resolved, const GameSession& starting) {
    return resolved.game.id == starting.game.id && resolved.destination == starting.destination &&
           resolved.watchURL.text() == starting.watchURL.text() && resolved.nfhs == starting.nfhs;
}

}  // namespace

const std::string& OutputControl::shownMessage(const PublisherStatus& status) {
    // The order matters: the fallbacks below pick from this array by index, 0 for not sending, 1
    // for connecting, 2 for interrupted and 4 for sending. Being static, it also keeps the
    // returned reference valid.
    static const std::string own[] = {
        PublisherStatus::notSending,         PublisherStatus::connectingMessage,
        PublisherStatus::interruptedMessage, PublisherStatus::primingMessage,
        PublisherStatus::sendingMessage,     PublisherStatus::reducedMessage,
        PublisherStatus::relayDeniedMessage, PublisherStatus::destinationHoldsStreamMessage,
    };
    // The text returned is the local copy that matched, not the one inside the status, so it
    // outlives the report.
    for (const std::string& text : own) {
        if (text == status.message) return text;
    }
    // An unknown text is replaced by one that fits the state. For example, state "connecting" with
    // a foreign message yields connectingMessage, and a state other than these three yields
    // interruptedMessage.
    if (status.state == "idle") return own[0];
    if (status.state == "connecting") return own[1];
    if (status.state == "sending") return own[4];
    return own[2];
}

// self_ owns nothing, as its deleter is empty. It exists so that weak pointers can be taken from
// it, and these expire once the members are destroyed.
OutputControl::OutputControl(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](OutputControl*) {}) {}

// The callback is removed first so that no new reports are taken, then the starts still waiting
// are asked to stop.
OutputControl::~OutputControl() {
    deps_.publisher.setOnStatus(nullptr);
    starts_.request_stop();
}

// The publisher reports from its own thread; each report is taken on the main executor.
void OutputControl::listenToPublisher(std::function<void()> reported) {
    Executor& main = deps_.main;
    deps_.publisher.setOnStatus([weak = std::weak_ptr<OutputControl>(self_), &main,
                                 reported = std::move(reported)](const PublisherStatus& status) {
        // The status is copied into the posted work because the callback only lends a reference,
        // and the work runs later.
        main.post([weak, status, reported] {
            // A report posted before the output was destroyed can still run after it; the expired
            // weak pointer then drops it.
            auto output = weak.lock();
            if (!output) return;
            output->acceptPublisherStatus(status);
            if (reported) reported();
        });
    });
}

// An "idle" report ends the on-air time but keeps the started mark, so a paused broadcast is still
// known as started. A state other than "idle" and "sending" withdraws the confirmed return, since
// the viewer's picture has to be confirmed again.
void OutputControl::acceptPublisherStatus(PublisherStatus status) {
    // Copied first, because the status is moved from on the next line.
    const std::string state = status.state;
    publisherStatus_.assign(std::move(status));
    if (state == "idle") {
        onAirStartedAt_.assign(std::nullopt);
        return;
    }
    if (state == "sending") {
        // Set only when empty. With "sending" at 10:00, an interruption, and "sending" again at
        // 10:05, the time stays 10:00; an "idle" report in between would make it 10:05.
        if (!onAirStartedAt_.get()) onAirStartedAt_.assign(deps_.wallClock.now());
        broadcastWasStarted_.assign(true);
        return;
    }
    returnConfirmed_.assign(false);
}

void OutputControl::noteBroadcastStarted() {
    broadcastWasStarted_.assign(true);
}

void OutputControl::forgetBroadcast() {
    returnConfirmed_.assign(false);
    broadcastWasStarted_.assign(false);
}

void OutputControl::clearOutputStarting(OutputControl& output) {
    output.outputStarting_.assign(false);
}

// The token changes before the stop is requested, so a stop callback that runs inside request_stop
// already finds its ticket stale. A stopped source cannot be used again, hence the new one for
// later starts.
void OutputControl::renewStartToken() {
    startToken_ = Uuid::random();
    starts_.request_stop();
    starts_ = std::stop_source();
}

bool OutputControl::current(const StartTicket& ticket) const {
    return !ticket.stop.stop_requested() && ticket.token == startToken_;
}

void OutputControl::requireCurrent(const StartTicket& ticket) const {
    if (!current(ticket)) throw StartRetired();
}

// Call it only after the path's guards have passed, as it clears the notice. The flag goes up
// before the task is spawned, so a second goLive meets publishBlocker's "Starting output" rule and
// does nothing. The path's ScopedFlag takes the flag down.
OutputControl::StartTicket OutputControl::beginStart() {
    outputStarting_.assign(true);
    deps_.notice.clear();
    return StartTicket{startToken_, starts_.get_token()};
}

// The outcome is discarded here, so a body that wants its failure shown must post it itself, as
// sendGame does.
void OutputControl::runStart(Task<void> task) {
    spawn(
        deps_.main, std::move(task), [](Outcome<void>) {}, starts_.get_token());
}

// The two notices are for states checked here directly. A publishBlocker result ends the call
// without a notice. Relay test mode is tried before an ad-hoc session, and that before a game.
void OutputControl::goLive() {
    BroadcastState& broadcast = deps_.broadcast;
    if (deps_.content.highlightLoading().get()) {
        deps_.notice.post("Finish loading highlights, or cancel loading, before broadcasting.");
        return;
    }
    if (broadcast.updateSessionActive().get()) {
        deps_.notice.post("Finish or dismiss the update before publishing.");
        return;
    }
    if (broadcast.relayTestMode()) return startRelayTest();
    if (broadcast.adHocSession().get()) return startAdHocBroadcast();
    if (deps_.checks.publishBlocker() || !broadcast.gameSession().get()) return;
    // Copied, because the loaded session can be replaced while the start waits.
    GameSession starting = *broadcast.gameSession().get();
    runStart(sendGame(std::move(starting), beginStart()));
}

Task<void> OutputControl::sendGame(GameSession starting, StartTicket ticket) {
    // Clears outputStarting on each way out, whether by success, failure or retirement. It holds
    // self_ weakly, so nothing is touched if the output is gone.
    ScopedFlag<OutputControl> outputStarting(self_, clearOutputStarting);
    std::exception_ptr failure;
    try {
        // `starting` is passed by reference, which holds because this coroutine's frame keeps it
        // until publishGame ends.
        co_await publishGame(starting, ticket);
    } catch (const StartRetired&) {
        co_return;
    } catch (const TaskCancelled&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A start retired while it was failing stays silent, so its error does not follow the notice
    // that the stop has posted.
    if (!failure || !current(ticket)) co_return;
    deps_.notice.post(failureMessage(failure, preflightFailed));
}

// Each step throws to end the start: QuelvoError with a text for the operator, StartRetired for
// none. The publisher is touched only on the last line, so an earlier exit publishes nothing,
// though the recording may already run.
Task<void> OutputControl::publishGame(const GameSession& starting, StartTicket ticket) {
    const GameSession resolved = co_await deps_.scores.resolveAgain(starting);
    requireCurrent(ticket);
    if (!sameSend(resolved, starting)) throw QuelvoError(assignmentChanged);
    if (deps_.youtube.usesVerifiedYouTubeLifecycle()) co_await confirmYouTube(ticket);
    if (deps_.youtube.needsSchoolEndingChoice()) throw QuelvoError(endingChanged);
    // Read here rather than trusted from goLive, since inputs and scores can change during the
    // awaits above.
    if (!deps_.checks.inputsAndScoresReady()) throw QuelvoError(inputsNotReady);
    if (!co_await startArchive(ticket)) throw QuelvoError(archiveDidNotStart);
    // The ending choice is read a second time because startArchive may have waited up to
    // archiveDeadline for the recording, and more for the disk check.
    if (deps_.youtube.needsSchoolEndingChoice()) throw QuelvoError(endingChangedWhileRecording);
    requireCurrent(ticket);
    deps_.publisher.start(publishTargetOf(resolved.destination));
}

// Approval is required in both modes. With the school's ending control, an event that is ready or
// under way is accepted; otherwise it must be under explicit control.
Task<void> OutputControl::confirmYouTube(StartTicket ticket) {
    if (!deps_.youtube.hasClient()) throw QuelvoError(approveYouTubeFirst);
    YouTubeControlState state = co_await deps_.youtube.status();
    requireCurrent(ticket);
    const bool accepted = state.approved && (deps_.youtube.schoolYouTubeEndControl()
                                                 ? YouTubeControl::readyOrUnderWay(state)
                                                 : YouTubeControl::underExplicitControl(state));
    if (!accepted) throw QuelvoError(youtubeNotReady);
    // Handed over only after it was accepted, so a status that fails the test does not reach the
    // YouTube control from here.
    deps_.youtube.acceptYouTubeState(std::move(state));
}

Task<bool> OutputControl::startArchive(StartTicket ticket) {
    const ProgramControl& program = deps_.program;
    // A recording that already runs is kept, which lets sending resume after a pause without a
    // second archive. The space check then is skipped too.
    if (!program.status()->recording) {
        co_await deps_.storage.requireRecordingSpace();
        requireCurrent(ticket);
        deps_.engine.startRecording(deps_.storage.recordingRoot());
    }
    // startRecording does not itself prove that recording began, so the engine's status decides.
    // If two seconds pass without the report, this is false and publishGame throws
    // archiveDidNotStart.
    const bool recording = co_await becomes(
        deps_.main, program.status(), [](const EngineStatus& status) { return status.recording; },
        archiveDeadline);
    requireCurrent(ticket);
    co_return recording;
}

void OutputControl::startAdHocBroadcast() {
    const auto& adHoc = deps_.broadcast.adHocSession().get();
    if (deps_.checks.publishBlocker() || !adHoc || !adHoc->destination() || !deps_.adHocStart) {
        return;
    }
    // The lambda captures nothing and takes what it needs as parameters. Parameters live in the
    // coroutine's frame, while captures would die with the lambda object when this method returns.
    auto body = [](OutputControl& output, AdHocBroadcast adHoc, PublishDestination destination,
                   StartTicket ticket) -> Task<void> {
        ScopedFlag<OutputControl> outputStarting(output.self_, clearOutputStarting);
        co_await output.deps_.adHocStart(std::move(adHoc), std::move(destination), ticket);
    };
    // `adHoc` refers into the broadcast state, so the session and its destination are copied
    // before the task can outlive them.
    AdHocBroadcast copy = *adHoc;
    PublishDestination destination = *adHoc->destination();
    runStart(body(*this, std::move(copy), std::move(destination), beginStart()));
}

void OutputControl::startRelayTest() {
    const auto& session = deps_.broadcast.relaySession().get();
    if (deps_.checks.publishBlocker() || !session || !deps_.relayConfigured || !deps_.relayStart) {
        return;
    }
    auto body = [](OutputControl& output, RelayResolvedSession session, Uuid revision,
                   StartTicket ticket) -> Task<void> {
        ScopedFlag<OutputControl> outputStarting(output.self_, clearOutputStarting);
        co_await output.deps_.relayStart(std::move(session), revision, ticket);
    };
    // The revision is taken together with the session. stopPublishing renews it in relay test
    // mode, so the body holds a value that no longer equals the current one after a stop.
    const Uuid revision = deps_.broadcast.sessionRevision();
    RelayResolvedSession copy = *session;
    runStart(body(*this, std::move(copy), revision, beginStart()));
}

// Starts are retired before the publisher is stopped; in the other order a waiting start could
// still hand it a new target. Listeners of sendingStopped run while the publisher has not yet been
// told.
void OutputControl::stopPublishing() {
    BroadcastState& broadcast = deps_.broadcast;
    if (broadcast.relayTestMode()) broadcast.renewSessionRevision();
    renewStartToken();
    sendingStopped.emit();
    deps_.publisher.stop();
    if (broadcast.relayTestMode()) {
        // The passed checks and the confirmation are dropped, so another relay test needs new
        // checks first.
        deps_.checks.withdraw();
        deps_.notice.post(
            linuxPlaces::computerAtStart +
            " relay output stopped. Local recording continues. If enabled, the cloud YouTube test "
            "continues with fallback until the operator ends it.");
    } else if (deps_.youtube.youtubeEndConfirmed().get()) {
        deps_.notice.post(
            "Sending stopped. Choose Save & finish to stop the program and save your recording.");
    } else {
        deps_.notice.post(
            std::string("Sending paused. Local recording continues. Choose Resume sending to "
                        "reconnect, or finish the event in ") +
            (broadcast.isNFHS() ? "NFHS Console" : "YouTube Studio") + ".");
    }
}

void OutputControl::offerManualBroadcastEnd() {
    manualEndOffered_.assign(true);
    deps_.window.show(Sheet::manualBroadcastEnd);
}

void OutputControl::withdrawManualBroadcastEnd() {
    // Without this test, a sheet that was not offered here would be asked to close.
    if (!manualEndOffered_.get()) return;
    manualEndOffered_.assign(false);
    deps_.window.close(Sheet::manualBroadcastEnd);
}

// Does nothing unless this broadcast was started, the question is on offer and the checklist is
// idle. For NFHS, sending must also have ceased already.
void OutputControl::confirmManualBroadcastEnded() {
    BroadcastState& broadcast = deps_.broadcast;
    if (!broadcastWasStarted().get() || !manualEndOffered_.get() || deps_.checks.checklistBusy()) {
        return;
    }
    if (broadcast.isNFHS() && publisherStatus()->active()) return;
    // Comes before stopPublishing, which reads the end confirmation to choose its notice. The
    // notice below is posted last so that it follows that one.
    deps_.youtube.confirmEnded();
    withdrawManualBroadcastEnd();
    stopPublishing();
    deps_.notice.post(
        "Sending stopped. You reported ending the event externally. Local recording continues; "
        "choose Save & finish when ready.");
}

// Idle shows the message alone. Otherwise the counters follow, with the target divided by 1000:
// 4500000 reads as 4500 kb/s.
std::string OutputControl::broadcastNote() const {
    const PublisherStatus& status = publisherStatus().get();
    const std::string& message = shownMessage(status);
    if (status.state == "idle") return message;
    return message + "\n" + std::to_string(status.kbps) + " kb/s \u00B7 " +
           std::to_string(status.frames) + " frames \u00B7 attempt " +
           std::to_string(status.attempts) +
           "\nVideo target: " + std::to_string(status.targetVideoBitrate / 1000) +
           " kb/s \u00B7 adaptive";
}

}  // namespace quelvo
