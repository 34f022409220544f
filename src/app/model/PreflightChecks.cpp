/*
 * Decides whether the loaded broadcast may be sent and tells the operator why not. runChecks picks
 * the game, ad-hoc or relay variant, which runs as a task on the main executor and ends in a check
 * result. A pass sets checksPassed_, while withdraw takes back both the pass and the operator's
 * confirmation. publishBlocker combines these two with the current state of program, inputs,
 * scores, YouTube and output. The result text and its feedback go through setCheckResult, which
 * reads checksPassed_, so that flag must be settled first.
 */
#include "model/PreflightChecks.hpp"

#include <utility>

#include "base/QuelvoError.hpp"
#include "model/BuildFeatures.hpp"
#include "model/FailureMessage.hpp"
#include "model/GameLoading.hpp"
#include "model/ScopedFlag.hpp"

namespace quelvo {
namespace {

const char* const inputsNotReady =
    "Apply inputs and verify camera + board input; show PiP only when its camera is ready.";
const char* const assignmentChanged = "Event assignment changed. Reload game before continuing.";
const char* const changedDuringChecks = "Inputs or scores changed during checks. Verify and retry.";
const char* const gameChecksFailed = "Checks failed. Confirm network and recording disk.";
const char* const adHocInputsNotReady =
    "Apply inputs and verify camera + audio before running checks.";
const char* const adHocChecksPassed =
    "Inputs and disk checked. YouTube key/channel/event are NOT verified. Confirm the key belongs "
    "to the intended event in YouTube Studio, then check the box. No video sent.";
const char* const adHocChecksFailed = "Checks failed. Verify the recording disk.";

// With the scoreboard hidden and NFHS as provider, the text begins "Inputs, hidden scoreboard,
// assigned destination" and names NFHS as the place to verify the picture.
std::string gameChecksPassed(bool scoreboardShown, BroadcastProvider provider) {
    return std::string("Inputs, ") + (scoreboardShown ? "live scores" : "hidden scoreboard") +
           ", assigned destination and disk space checked. Still verify headset audio/sync and "
           "the viewer picture on " +
           (provider == BroadcastProvider::nfhs ? "NFHS" : "YouTube") + ". No video sent.";
}

}  // namespace

// self_ has an empty deleter and owns nothing; running checks hold it weakly to clear their flag
// only while this object exists.
PreflightChecks::PreflightChecks(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](PreflightChecks*) {}) {}

// Checks still waiting see the stop after their next await and end without a result.
PreflightChecks::~PreflightChecks() {
    tasks_.request_stop();
}

// A disabled scoreboard is ready whatever the age of its scores, since none are shown. An enabled
// one needs both a board not marked stale and a fresh last score.
bool PreflightChecks::scoreboardReadyForBroadcast() const {
    const Scoreboard& board = deps_.content.scoreboard().get();
    if (!board.enabled) return true;
    return !board.stale && deps_.scores.lastScoreFresh();
}

bool PreflightChecks::inputsAndScoresReady() const {
    return deps_.inputs.inputsReady() && scoreboardReadyForBroadcast();
}

void PreflightChecks::runChecks() {
    BroadcastState& broadcast = deps_.broadcast;
    deps_.notice.clear();
    checkFeedback_.assign(std::nullopt);
    if (broadcast.isLocalOnly()) {
        // Withdrawn before the result is set, so that a local-only broadcast does not inherit a
        // pass, which would also change the severity of its feedback.
        withdraw();
        setCheckResult(localOnly);
        return;
    }
    if (broadcast.relayTestMode()) return runRelayChecks();
    if (broadcast.adHocSession().get()) return runAdHocChecks();
    // Running checks or an active publisher leave the existing pass and confirmation as they are.
    if (!broadcast.gameSession().get() || checksRunning_.get() ||
        deps_.output.publisherStatus()->active()) {
        return;
    }
    // A new run starts from nothing: until it passes, sending is blocked, and the operator has to
    // confirm again afterwards.
    withdraw();
    // Raised before the task is spawned, so a second request returns at the guard above instead of
    // starting parallel checks.
    checksRunning_.assign(true);
    startTask(checkGame(*broadcast.gameSession().get(), tasks_.get_token()));
}

// The outcome is thrown away, so a check must turn its failure into a check result itself.
void PreflightChecks::startTask(Task<void> task) {
    spawn(
        deps_.main, std::move(task), [](Outcome<void>) {}, tasks_.get_token());
}

// The volume reads wait on a worker, so the checks hold `checksRunning` from the first.
Task<void> PreflightChecks::checkGame(GameSession starting, std::stop_token stop) {
    // Lowers checksRunning on each way out, including cancellation and exceptions.
    ScopedFlag<PreflightChecks> running(self_, clearChecksRunning);
    std::exception_ptr failure;
    try {
        co_await confirmGame(starting, stop);
    } catch (const TaskCancelled&) {
        // Cancellation is not a failed check. Passed on, it ends in the discarded outcome and the
        // operator sees no result.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure that arrives after a stop is dropped as well.
    if (stop.stop_requested()) co_return;
    if (failure) setCheckResult(failureMessage(failure, gameChecksFailed));
}

// Cheap refusals come before the network step: disk space, inputs and scores, then the assignment.
// After each await the stop is tested, and an early return leaves the checks not passed. The pass
// is the last step, reached only if nothing threw.
Task<void> PreflightChecks::confirmGame(const GameSession& starting, std::stop_token stop) {
    BroadcastState& broadcast = deps_.broadcast;
    co_await deps_.storage.requireRecordingSpace();
    if (stop.stop_requested()) co_return;
    if (!deps_.inputs.inputsReady()) throw QuelvoError(inputsNotReady);
    if (!scoreboardReadyForBroadcast()) throw QuelvoError(staleScores);
    const GameSession resolved = co_await deps_.scores.resolveAgain(starting);
    if (stop.stop_requested()) co_return;
    // Read again after the awaits, because another session may have been loaded or this one
    // dropped meanwhile. The loaded game is compared by id, while destination and NFHS part are
    // compared between the resolved and the starting session.
    const auto& now = broadcast.gameSession().get();
    if (!now || now->game.id != resolved.game.id ||
        !(resolved.destination == starting.destination) || resolved.nfhs != starting.nfhs) {
        throw QuelvoError(assignmentChanged);
    }
    // Inputs and scores were good before the assignment was resolved; this catches a change during
    // that wait. The text differs from the first refusals so that the operator knows to retry.
    if (!inputsAndScoresReady()) throw QuelvoError(changedDuringChecks);
    co_await deps_.storage.createRecordingRoot();
    if (stop.stop_requested()) co_return;
    // Asked again once the recording folder exists, as the first answer was given before it was
    // created and before the network wait.
    co_await deps_.storage.requireRecordingSpace();
    if (stop.stop_requested()) co_return;
    pass(gameChecksPassed(deps_.content.scoreboard()->enabled, resolved.destination.provider()));
}

// There is no assignment to resolve and no score to judge here, only the inputs and the disk. A
// start under way blocks these checks too.
void PreflightChecks::runAdHocChecks() {
    if (checksRunning_.get() || deps_.output.outputStarting().get() ||
        deps_.output.publisherStatus()->active()) {
        return;
    }
    withdraw();
    if (!deps_.inputs.inputsReady()) {
        // Answered at once without a task, so checksRunning is not raised for it.
        setCheckResult(adHocInputsNotReady);
        return;
    }
    checksRunning_.assign(true);
    startTask(checkAdHoc(tasks_.get_token()));
}

// The disk is read on a worker, so this variant too holds `checksRunning` while it waits.
Task<void> PreflightChecks::checkAdHoc(std::stop_token stop) {
    ScopedFlag<PreflightChecks> running(self_, clearChecksRunning);
    std::exception_ptr failure;
    try {
        // The folder is created first, so the space is measured with the folder in place.
        co_await deps_.storage.createRecordingRoot();
        co_await deps_.storage.requireRecordingSpace();
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A stop is tested before either result is set, so neither failure nor pass appears after it.
    if (stop.stop_requested()) co_return;
    if (failure) {
        setCheckResult(failureMessage(failure, adHocChecksFailed));
        co_return;
    }
    pass(adHocChecksPassed);
}

// Needs a relay session and a check body, and refuses while a game loads, because a load could
// replace the session under test.
void PreflightChecks::runRelayChecks() {
    BroadcastState& broadcast = deps_.broadcast;
    const auto& session = broadcast.relaySession().get();
    if (!session || !deps_.relayChecks || checksRunning_.get() ||
        deps_.output.outputStarting().get() || deps_.output.publisherStatus()->active() ||
        deps_.loading.gameLoading().get()) {
        return;
    }
    // Taken together with the session, so that the check body knows which revision its answer
    // belongs to.
    const Uuid revision = broadcast.sessionRevision();
    checksRunning_.assign(true);
    withdraw();
    // Captures nothing: the coroutine outlives this lambda object, and only its parameters are
    // kept in its frame. The session is copied in for the same reason, and `owner` lets the flag
    // be cleared without keeping the checks alive.
    auto body = [](PreflightChecks& checks, RelayResolvedSession session, Uuid revision,
                   std::weak_ptr<PreflightChecks> owner) -> Task<void> {
        ScopedFlag<PreflightChecks> running(std::move(owner), clearChecksRunning);
        // No result is set here after the await; pass and fail are how a result gets recorded.
        co_await checks.deps_.relayChecks(std::move(session), revision);
    };
    startTask(body(*this, *session, revision, self_));
}

// Returns the first matching reason, or nothing when sending may begin. Order is part of the
// meaning: with the program stopped and the camera dead, the operator reads "Select your sources,
// then Start Program." and not the camera text. Later rules may also rely on earlier ones having
// failed to match.
std::optional<std::string> PreflightChecks::publishBlocker() const {
    struct Rule {
        // A plain function pointer, so a rule's lambda cannot capture and reads everything through
        // its argument. That allows the table to be static and shared by all instances.
        bool (*applies)(const PreflightChecks&);
        const char* text;
    };
    // Tried in order: the first that applies names the reason.
    static const Rule rules[] = {
        {[](const PreflightChecks& c) { return c.deps_.features.layoutPreview; },
         "UI preview only. Use the regular Quelvo app to broadcast."},
        {[](const PreflightChecks& c) {
             return c.deps_.broadcast.scoringRehearsalSelected().get();
         },
         "Scoring rehearsal \u00B7 local recording only. No streaming destination."},
        {[](const PreflightChecks& c) {
             // Stands before the missing-destination rule, so a demo without a destination is
             // called a sample game and not a local rehearsal.
             const auto& adHoc = c.deps_.broadcast.adHocSession().get();
             return adHoc && adHoc->isDemo();
         },
         "Sample game \u00B7 local preview and recording only. No YouTube destination."},
        {[](const PreflightChecks& c) {
             const auto& adHoc = c.deps_.broadcast.adHocSession().get();
             return adHoc && !adHoc->destination();
         },
         "Local rehearsal \u00B7 no streaming destination."},
        {[](const PreflightChecks& c) { return c.deps_.relayConfigurationInvalid; },
         "Relay configuration unavailable."},
        {[](const PreflightChecks& c) { return c.deps_.loading.gameLoading().get(); },
         "Wait for the game to load."},
        {[](const PreflightChecks& c) {
             // The narrower case of the next rule: with the ad-hoc feature the text also offers
             // that setup, and without it the shorter text applies.
             return !c.deps_.broadcast.hasLoadedSession() && c.deps_.features.adHoc;
         },
         "Choose New Broadcast to load a game code or create an ad-hoc setup."},
        {[](const PreflightChecks& c) { return !c.deps_.broadcast.hasLoadedSession(); },
         "Choose New Broadcast to load a game code."},
        {[](const PreflightChecks& c) { return c.deps_.youtube.youtubeEndConfirmed().get(); },
         "This broadcast has ended. Save & finish, then create a new broadcast."},
        {[](const PreflightChecks& c) { return c.deps_.youtube.youtubeEventComplete(); },
         "This provider event has ended. Prepare a new broadcast before sending."},
        {[](const PreflightChecks& c) { return c.deps_.output.publisherStatus()->active(); },
         "Output is already active."},
        {[](const PreflightChecks& c) { return c.deps_.output.outputStarting().get(); },
         "Starting output\u2026"},
        {[](const PreflightChecks& c) { return c.deps_.program.status()->finalizing; },
         "Wait for the recording to finish saving."},
        {[](const PreflightChecks& c) { return !c.deps_.program.status()->running; },
         "Select your sources, then Start Program."},
        {[](const PreflightChecks& c) {
             // Healthy signals below describe the applied sources, so a selection not yet applied
             // is reported first.
             return c.deps_.inputs.inputSelection() != c.deps_.inputs.appliedInputs();
         },
         "Source selections changed. Click Apply Inputs."},
        {[](const PreflightChecks& c) { return !c.deps_.program.status()->cameraHealthy; },
         "Camera has no signal. Check its connection."},
        {[](const PreflightChecks& c) { return !c.deps_.program.status()->audioHealthy; },
         "Audio has no samples. Check the board connection."},
        {[](const PreflightChecks& c) { return !c.deps_.inputs.pipReadyForChecks(); },
         "Apply the PiP camera or turn PiP off."},
        {[](const PreflightChecks& c) {
             // Applies only where a relay is configured: either source left empty, or the test
             // tone switched on, is enough to block.
             const InputSettings& inputs = c.deps_.inputs;
             return c.deps_.relayConfigured &&
                    (inputs.videoID()->empty() || inputs.audioID()->empty() ||
                     inputs.testTone().get());
         },
         "Relay testing requires a camera and microphone, with test tone off."},
        {[](const PreflightChecks& c) {
             // Relay and ad-hoc broadcasts are exempt from fresh scores. For a game, the scores
             // must be fresh now, even if they were when the checks passed.
             return !c.deps_.relayConfigured && !c.deps_.broadcast.adHocSession().get() &&
                    !c.scoreboardReadyForBroadcast();
         },
         staleScores},
        {[](const PreflightChecks& c) { return c.checksRunning_.get(); },
         "Checks are running\u2026"},
        {[](const PreflightChecks& c) { return !c.checksPassed_.get(); },
         "Run Checks and resolve any issues below."},
        {[](const PreflightChecks& c) { return !c.preflightConfirmed_.get(); },
         "Confirm the event, picture, sound and sync below."},
        {[](const PreflightChecks& c) { return c.deps_.youtube.needsSchoolEndingChoice(); },
         "Connect YouTube ending or explicitly choose to end manually in Confirm readiness."},
        {[](const PreflightChecks& c) {
             // Asks for an approved status that is still fresh, so an approval seen earlier stops
             // counting once it has aged.
             const auto& state = c.deps_.youtube.youtubeState().get();
             return c.controlledByUs() &&
                    (!state || !state->approved || !c.deps_.youtube.youtubeFresh());
         },
         "Approve YouTube control, then Check Status before sending."},
        {[](const PreflightChecks& c) {
             // A missing state was already caught by the rule above; the test remains because the
             // optional is dereferenced here.
             const auto& state = c.deps_.youtube.youtubeState().get();
             return c.controlledByUs() && !(state && YouTubeControl::underExplicitControl(*state));
         },
         "YouTube event is not ready for explicit control. Check Status."},
        // Never reached: the provider-event rule above already matches it. Kept in its place.
        {[](const PreflightChecks& c) {
             return c.deps_.youtube.schoolYouTubeEndControl() &&
                    c.deps_.youtube.youtubeEventComplete();
         },
         "This YouTube event has ended. Prepare a new broadcast before sending."},
    };
    // Evaluated anew on each call and not cached, so the answer follows the state at that moment.
    for (const Rule& rule : rules) {
        if (rule.applies(*this)) return rule.text;
    }
    return std::nullopt;
}

// True where YouTube control is supported and the school's own ending control is not in use. It
// switches on the two YouTube status rules of publishBlocker.
bool PreflightChecks::controlledByUs() const {
    return deps_.youtube.supportsYouTubeControl() && !deps_.youtube.schoolYouTubeEndControl();
}

void PreflightChecks::clearChecksRunning(PreflightChecks& checks) {
    checks.checksRunning_.assign(false);
}

// Covers work in progress only. Sending or recording alone does not make the checklist busy, which
// is why a manual ending can be confirmed while the recording runs.
bool PreflightChecks::checklistBusy() const {
    return deps_.program.busy().get() || deps_.youtube.youtubeBusy().get() ||
           checksRunning_.get() || deps_.output.outputStarting().get() ||
           deps_.loading.gameLoading().get() || deps_.program.status()->finalizing;
}

// Stricter than checklistBusy about output: active sending and a running recording lock the
// assignment, since both belong to the loaded broadcast. With only a recording running, this is
// true and checklistBusy is false.
bool PreflightChecks::assignmentLocked() const {
    return deps_.loading.gameLoading().get() || checksRunning_.get() ||
           deps_.output.outputStarting().get() || deps_.youtube.youtubeBusy().get() ||
           deps_.output.publisherStatus()->active() || deps_.program.status()->recording ||
           deps_.program.status()->finalizing;
}

// Relies on the started mark outlasting the publisher's stop. After a stop, with no end confirmed
// or reported, the mark is still set and the output inactive, so this is true; it turns false as
// soon as a new start is under way.
bool PreflightChecks::sendingPaused() const {
    const YouTubeControl& youtube = deps_.youtube;
    const OutputControl& output = deps_.output;
    return output.broadcastWasStarted().get() && !deps_.broadcast.isLocalOnly() &&
           !youtube.youtubeEndConfirmed().get() && !youtube.youtubeEventComplete() &&
           !output.publisherStatus()->active() && !output.outputStarting().get();
}

// A local-only broadcast has no event to end, so a started archive stands in for the confirmed
// ending. In both cases the program, the recording, its saving and the output must have come to
// rest.
bool PreflightChecks::checklistFinished() const {
    const EngineStatus& status = deps_.program.status().get();
    const bool ended = deps_.youtube.youtubeEndConfirmed().get() ||
                       (deps_.broadcast.isLocalOnly() && deps_.program.archiveWasStarted().get());
    return ended && !status.running && !status.recording && !status.finalizing &&
           deps_.output.publisherStatus()->state == "idle" && !deps_.output.outputStarting().get();
}

// The two pending texts are compared by content and give no feedback, since they announce no
// outcome. Another text becomes a warning unless the checks passed or the session is a demo. For
// example, adHocChecksFailed on an ordinary session is a warning, adHocChecksPassed after pass is
// information.
void PreflightChecks::setCheckResult(std::string text) {
    checkResult_.assign(text);
    if (text == checksPending || text == relayChecksPending) {
        checkFeedback_.assign(std::nullopt);
        return;
    }
    const auto& adHoc = deps_.broadcast.adHocSession().get();
    const bool demo = adHoc && adHoc->isDemo();
    const auto severity = checksPassed_.get() || demo ? OperatorMessage::Severity::info
                                                      : OperatorMessage::Severity::warning;
    checkFeedback_.assign(OperatorMessage{text, severity, false});
}

// The flag is set before the text, because setCheckResult derives the severity from it. Reversed,
// a pass would be shown as a warning.
void PreflightChecks::pass(std::string text) {
    checksPassed_.assign(true);
    setCheckResult(std::move(text));
}

// Takes back the pass but leaves the operator's confirmation; sending stays blocked by the missing
// pass alone.
void PreflightChecks::fail(std::string reason) {
    checksPassed_.assign(false);
    setCheckResult(std::move(reason));
}

// Leaves the result text and feedback standing, so a caller that wants them changed sets them
// afterwards.
void PreflightChecks::withdraw() {
    checksPassed_.assign(false);
    preflightConfirmed_.assign(false);
}

// With checksPending or relayChecksPending this also clears the feedback; another text would be
// shown as a result.
void PreflightChecks::reset(const char* pending) {
    withdraw();
    setCheckResult(pending);
}

}  // namespace quelvo
