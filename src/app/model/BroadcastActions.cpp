/*
 * Keeps one table that ties each operator action to its window name and to the test of whether it
 * may run, and carries the actions out. situation() reads the model's parts into one
 * BroadcastSituation, and the static functions judge that value alone, so a control can weigh
 * several actions against a single reading. perform() takes a fresh situation, applies the same
 * test, then either asks the main window for a step or calls the part of the model that does the
 * work. watch() tells a control when to read again. Rows are found by the enumeration's value, so
 * table and enumeration must keep the same order.
 */
#include "model/BroadcastActions.hpp"

#include <array>
#include <cstddef>

#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/LocalScoring.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModel.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"

namespace quelvo {

namespace {

using Action = BroadcastAction;
using Situation = BroadcastSituation;

// One row of the table. The test is a plain function pointer, to which a lambda converts only
// while it captures nothing; that lets the whole table be a compile-time constant and leaves a
// test nothing to read but the situation it is given.
struct Rule {
    Action action;
    const char* name;
    // Does not know about the update lock. enabledOf() tests that first, so a caller that used
    // this pointer directly would let a held action through.
    bool (*enabled)(const Situation&);
};

// Where a control shows its action only in some situations (the menu's ending items, the
// end button), that visibility is the control's; the rule here is whether it may run.
constexpr Rule rules[] = {
    {Action::newBroadcast, "new-broadcast",
     [](const Situation& s) {
         // A finished broadcast has to be reset before the next one, so it also needs
         // canResetBroadcast. With finished true and canResetBroadcast false the action is off;
         // with finished false only busy matters. windowStepOf() splits on the same flag.
         return !s.checklist.busy && (!s.checklist.finished || s.canResetBroadcast);
     }},
    {Action::startProgram, "start-program",
     [](const Situation& s) { return !s.checklist.busy && s.checklist.idle(); }},
    {Action::applyInputs, "apply-inputs", [](const Situation& s) { return s.canApplyInputs; }},
    {Action::selectInputs, "select-inputs", [](const Situation&) { return true; }},
    {Action::record, "record",
     [](const Situation& s) {
         // Weighs modelBusy, the program's own busy flag, rather than checklist.busy as most of
         // the neighbouring rows do.
         return s.checklist.engineRunning && !s.engineFinalizing && !s.modelBusy;
     }},
    {Action::runChecks, "run-checks",
     [](const Situation& s) {
         // A session that is local only has no checks to run here, and the checks are not offered
         // again once sending has left idle.
         const BroadcastChecklistSnapshot& c = s.checklist;
         return c.loaded && !c.localOnly && c.idle() && !c.busy;
     }},
    {Action::confirmReadiness, "confirm-readiness",
     [](const Situation& s) { return !s.checklist.busy; }},
    {Action::connectYouTube, "connect-youtube",
     [](const Situation& s) { return !s.youtubeBusy && !s.checklist.youtubeApproved(); }},
    {Action::checkYouTubeStatus, "check-youtube-status",
     [](const Situation& s) {
         // The last term keeps a second status check from being started while one is still under
         // way.
         return s.hasYouTubeClient && !s.youtubeBusy && !s.youtubeStatusChecking;
     }},
    {Action::disconnectYouTube, "disconnect-youtube",
     [](const Situation& s) { return s.hasYouTubeClient && !s.youtubeBusy && s.checklist.idle(); }},
    {Action::startYouTube, "start-youtube", [](const Situation& s) { return s.canStartYouTube; }},
    {Action::startSending, "start-sending",
     [](const Situation& s) { return !s.checklist.busy && !s.publishBlocked; }},
    {Action::openViewer, "open-viewer",
     [](const Situation& s) { return s.hasWatchURL && !s.offlineSample; }},
    // Only what was sent and not yet ended is finished; a status check under way may still end
    // the event, so the manual ending waits for it.
    {Action::finishManually, "finish-manually",
     [](const Situation& s) {
         const BroadcastChecklistSnapshot& c = s.checklist;
         // The status check matters only where YouTube control is supported. With
         // broadcastWasStarted true, no confirmed end and busy false, a running check turns this
         // off if supportsYouTubeControl is true and leaves it on if it is false.
         return (c.broadcastWasStarted || !c.idle()) && !c.youtubeEndConfirmed && !c.busy &&
                !(c.supportsYouTubeControl && s.youtubeStatusChecking);
     }},
    {Action::endYouTube, "end-youtube",
     [](const Situation& s) {
         // Needs the verified lifecycle, the same flag by which endOf() picks this action over the
         // manual ending, so the end button does not offer a YouTube ending that this row refuses
         // for want of it.
         return s.checklist.verifiedLifecycle && s.canEndYouTube && !s.checklist.busy;
     }},
    {Action::stopSending, "stop-sending",
     [](const Situation& s) { return !s.checklist.idle() && !s.outputStarting; }},
    {Action::stopProgram, "stop-program",
     [](const Situation& s) { return !s.checklist.busy && s.checklist.idle(); }},
    {Action::reviewFiles, "review-files", [](const Situation&) { return true; }},
    {Action::broadcastSettings, "broadcast-settings", [](const Situation&) { return true; }},
    {Action::settings, "settings", [](const Situation&) { return true; }},
    {Action::cancelBroadcast, "cancel-broadcast",
     [](const Situation& s) { return s.checklist.loaded && !s.checklist.busy; }},
    {Action::providerConsole, "provider-console",
     [](const Situation& s) { return !s.checklist.localOnly && (s.hasWatchURL || s.hasAdHoc); }},
    {Action::reportProblem, "report-problem", [](const Situation&) { return true; }},
    {Action::showStorage, "show-storage", [](const Situation&) { return true; }},
    {Action::toggleScorekeeper, "toggle-scorekeeper",
     [](const Situation& s) { return s.embeddedScoring && s.canShowScorekeeper; }},
};

// The table lists every action once, in the enumeration's order, so an action is its row.
constexpr bool listsEveryActionInOrder() {
    // Compares each row with the enumerator of the same number. If the rows of selectInputs (3)
    // and record (4) were swapped, row 3 would hold record and the build would stop at the
    // assertion below.
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        if (rules[i].action != Action(i)) return false;
    }
    // The last enumerator is named here: toggleScorekeeper is 24, so the table must have 25 rows.
    // An action added after it must be named here instead, or its missing row would go unnoticed
    // and ruleOf() would read past the table.
    return std::size(rules) == std::size_t(Action::toggleScorekeeper) + 1;
}
static_assert(listsEveryActionInOrder());

// Filled at compile time from the table itself, so the list cannot drift from the rows. It has
// static storage, which is why all() can hand out a span of it without any owner.
constexpr std::array<Action, std::size(rules)> everyAction = [] {
    std::array<Action, std::size(rules)> actions{};
    for (std::size_t i = 0; i < std::size(rules); ++i) actions[i] = rules[i].action;
    return actions;
}();

// Indexes without a bounds check. That holds because the assertion above ties rows to enumerators;
// a value cast from some other integer would not be covered.
const Rule& ruleOf(Action action) {
    return rules[std::size_t(action)];
}

// A problem report, the settings and where the scorekeeper shows are the application's, not the
// broadcast's: an update session does not hold them back.
bool heldByUpdate(Action action) {
    return action != Action::reportProblem && action != Action::settings &&
           action != Action::toggleScorekeeper;
}

// The step the main window takes for `action`, where it is the window's: a confirmation, a
// sheet of its own or the sources brought into view.
std::optional<WindowStep> windowStepOf(Action action, const Situation& s) {
    switch (action) {
        case Action::newBroadcast:
            return s.checklist.finished ? WindowStep::nextBroadcast : WindowStep::newBroadcast;
        case Action::selectInputs:
            return WindowStep::inputs;
        case Action::confirmReadiness:
            return WindowStep::readiness;
        case Action::startYouTube:
            return WindowStep::youtubeStart;
        case Action::startSending:
            return WindowStep::goLive;
        case Action::endYouTube:
            return WindowStep::youtubeEnd;
        // The rule for this action does not look at checklist.busy, so sending can be stopped
        // while the checklist is busy; only an output that is still starting holds it back.
        case Action::stopSending:
            return WindowStep::stopOutput;
        case Action::reviewFiles:
            return WindowStep::files;
        case Action::cancelBroadcast:
            return WindowStep::cancel;
        case Action::showStorage:
            return WindowStep::storage;
        // These actions need no step of the window's, and perform() carries them out itself.
        default:
            return std::nullopt;
    }
}

}  // namespace

// Keeps the references and the pointer without owning them, so the model, the published flag and
// any lifecycle must outlive this object. The lifecycle may be null, and each use of it tests for
// that.
BroadcastActions::BroadcastActions(QuelvoModel& model, YouTubeLifecycle* lifecycle,
                                   const Published<bool>& scorekeeperShown)
    : model_(model), lifecycle_(lifecycle), scorekeeperShown_(scorekeeperShown) {}

std::span<const BroadcastAction> BroadcastActions::all() {
    return everyAction;
}

const char* BroadcastActions::nameOf(BroadcastAction action) {
    return ruleOf(action).name;
}

// Starts from BroadcastChecklist::action(), not from the snapshot's raw nextAction, so the
// overrides for unapplied inputs, a missing approval and a confirmed end are already in the step.
// The cases then choose between actions where one step can be carried out in two ways.
BroadcastAction BroadcastActions::nextOf(const BroadcastSituation& s) {
    const BroadcastChecklistSnapshot& c = s.checklist;
    switch (BroadcastChecklist::action(c)) {
        case NextAction::newBroadcast:
            return Action::newBroadcast;
        case NextAction::startProgram:
            return Action::startProgram;
        case NextAction::selectInputs:
            // Two causes lead to this step. Inputs chosen but not yet applied only need applying;
            // with none of those, the inputs themselves are not ready and the operator has to
            // choose them.
            return c.unappliedInputs ? Action::applyInputs : Action::selectInputs;
        case NextAction::startRecording:
            return Action::record;
        case NextAction::runChecks:
            return Action::runChecks;
        case NextAction::confirmReadiness:
            return Action::confirmReadiness;
        case NextAction::connectYouTube:
            return Action::connectYouTube;
        case NextAction::startYouTube:
            return Action::startYouTube;
        case NextAction::startSending:
            return Action::startSending;
        case NextAction::openViewer:
            return Action::openViewer;
        case NextAction::finishBroadcast:
            // With a verified lifecycle the end is to be learned from YouTube, so the step asks
            // for its status; otherwise the operator has to finish by hand.
            return c.verifiedLifecycle ? Action::checkYouTubeStatus : Action::finishManually;
        case NextAction::saveAndFinish:
            // Finishing takes two presses when output is still up. The first reading is not idle
            // and gives stopSending; once the publisher is idle the same step gives stopProgram,
            // whose rule demands idle.
            return c.idle() ? Action::stopProgram : Action::stopSending;
        case NextAction::reviewFiles:
            return Action::reviewFiles;
        case NextAction::reviewSettings:
            // Leaves the switch for the shared answer below. There is no default, so a compiler
            // that warns about unhandled enumerators can point out a new step.
            break;
    }
    // Reached for reviewSettings. Where YouTube can be asked, its status is the more useful thing
    // to look at; without control or a client the settings sheet is what remains.
    return c.supportsYouTubeControl && s.hasYouTubeClient ? Action::checkYouTubeStatus
                                                          : Action::broadcastSettings;
}

BroadcastAction BroadcastActions::endOf(const BroadcastSituation& s) {
    return s.checklist.verifiedLifecycle ? Action::endYouTube : Action::finishManually;
}

// The lock comes before the row, so a held action is refused whatever its own test says, even
// those whose test is simply true, such as reviewFiles.
bool BroadcastActions::enabledOf(BroadcastAction action, const BroadcastSituation& s) {
    if (s.commandsLocked && heldByUpdate(action)) return false;
    return ruleOf(action).enabled(s);
}

// The busy test is not redundant. A busy checklist yields reviewSettings, which nextOf() can turn
// into broadcastSettings, and that action's rule is always true; without this test the primary
// button would stay active during the work.
bool BroadcastActions::primaryEnabled(const BroadcastSituation& s) {
    return !s.checklist.busy && enabledOf(nextOf(s), s);
}

// Copies the values out of the model, so the result does not follow later changes. A control must
// take a new one after a change that watch() reports.
BroadcastSituation BroadcastActions::situation() const {
    const QuelvoModel& model = model_;
    const BroadcastState& b = model.broadcast();
    const ProgramControl& program = model.program();
    const OutputControl& output = model.output();
    const YouTubeControl& youtube = model.youtube();
    const PreflightChecks& checks = model.checks();
    const EngineStatus& status = program.status().get();
    const auto& adHoc = b.adHocSession().get();
    Situation s;
    s.checklist = model.checklist().snapshot();
    // Tests that a session exists before looking into it, so without an ad hoc session both this
    // and hasAdHoc are false.
    s.offlineSample = adHoc && adHoc->isDemo();
    s.hasAdHoc = adHoc.has_value();
    s.engineFinalizing = status.finalizing;
    s.recordingFailure = status.recordingFailure;
    s.youtubeBusy = youtube.youtubeBusy().get();
    s.checksRunning = checks.checksRunning().get();
    s.applyingInputs = program.applyingInputs().get();
    s.modelBusy = program.busy().get();
    s.outputStarting = output.outputStarting().get();
    s.canApplyInputs = model.program().canApplyInputs();
    s.canStartYouTube = youtube.canStartYouTube();
    s.canEndYouTube = youtube.canEndYouTube();
    s.canResetBroadcast = model.reset().allowed();
    s.publishBlocked = checks.publishBlocker().has_value();
    s.hasWatchURL = b.watchURL().has_value();
    s.youtubeStatusChecking = youtube.youtubeStatusChecking().get();
    s.hasYouTubeClient = youtube.hasClient();
    s.isNFHS = b.isNFHS();
    s.returnConfirmed = output.returnConfirmed().get();
    s.embeddedScoring = model.features().embeddedScoring;
    s.canShowScorekeeper = model.localScoring().canShowScorekeeper();
    s.scorekeeperShown = scorekeeperShown_.get();
    // Locks only when the update session is active and UpdateSafety reports nothing. If it reports
    // something, the flag stays false and the actions that bring that work to an end remain
    // available.
    s.commandsLocked = b.updateSessionActive().get() && !UpdateSafety::of(model).any();
    s.problemReportStatus = model.health().problemReportStatus().get();
    s.inputChecklistHint = model.program().inputChecklistHint();
    // Without a lifecycle the label stays empty and the title keeps its default, "Connect
    // YouTube".
    if (lifecycle_) {
        s.youtubeLabel = lifecycle_->youtubeLabel();
        s.youtubeConnectionTitle = lifecycle_->youtubeConnectionTitle();
    }
    return s;
}

// Tests the rule again even if the control was drawn as enabled, since the model may have moved on
// in between. True means the action was handed on, not that its work is complete: for a window
// step the operator may still decline.
bool BroadcastActions::perform(BroadcastAction action) {
    // One reading serves the rule, the choice of window step and the scorekeeper toggle, so they
    // cannot disagree about the state.
    const Situation s = situation();
    if (!enabledOf(action, s)) return false;
    WindowRequests& window = model_.window();
    // Comes before the switch, so an action with a window step does not touch the model here; the
    // window takes it further after asking.
    if (const std::optional<WindowStep> step = windowStepOf(action, s)) {
        window.ask(*step);
        return true;
    }
    switch (action) {
        case Action::startProgram:
        case Action::applyInputs:
            // Starting the program and applying changed inputs are the same call; only their rules
            // differ, since applying is judged by canApplyInputs and starting needs an idle
            // checklist.
            model_.program().connect();
            return true;
        case Action::record:
            model_.program().record();
            return true;
        case Action::runChecks:
            model_.checks().runChecks();
            return true;
        case Action::connectYouTube:
            if (!lifecycle_) return false;
            lifecycle_->connectYouTube();
            return true;
        case Action::checkYouTubeStatus:
            if (!lifecycle_) return false;
            lifecycle_->checkYouTubeStatus();
            return true;
        case Action::disconnectYouTube:
            if (!lifecycle_) return false;
            lifecycle_->resetYouTubeControl();
            return true;
        case Action::openViewer:
            model_.desktop().openWatch();
            return true;
        case Action::finishManually:
            model_.output().offerManualBroadcastEnd();
            return true;
        case Action::stopProgram:
            model_.program().stop();
            return true;
        case Action::broadcastSettings:
        case Action::settings:
            window.show(Sheet::broadcastSettings);
            return true;
        case Action::providerConsole:
            // The lifecycle opens its own console where there is one; otherwise the desktop part
            // opens YouTube Studio, so this action works with a null lifecycle, unlike the three
            // YouTube actions above.
            if (lifecycle_) {
                lifecycle_->openProviderConsole();
            } else {
                model_.desktop().openYouTubeStudio();
            }
            return true;
        case Action::reportProblem:
            model_.diagnostics().reportProblem();
            return true;
        case Action::toggleScorekeeper:
            // Decides by the flag read at the start of the call, so one press either closes or
            // shows the sheet, not both.
            if (s.scorekeeperShown) {
                window.close(Sheet::scorekeeper);
            } else {
                window.show(Sheet::scorekeeper);
            }
            return true;
        // The enumerators left over are those windowStepOf() has already answered for.
        default:
            return false;
    }
}

// The caller owns the returned connections. Dropping a sigc::connection does not disconnect it, so
// they must be disconnected before anything `changed` refers to goes away.
std::vector<sigc::connection> BroadcastActions::watch(const std::function<void()>& changed) const {
    const QuelvoModel& model = model_;
    const BroadcastState& b = model.broadcast();
    const ProgramControl& program = model.program();
    const OutputControl& output = model.output();
    const YouTubeControl& youtube = model.youtube();
    const PreflightChecks& checks = model.checks();
    const InputSettings& i = model.inputs();
    std::vector<sigc::connection> connections;
    // The published values differ in type, but their signals share one that carries no argument,
    // which lets them stand in a single list. A new value read by situation() needs its signal
    // here if controls are to follow it.
    for (sigc::signal<void()>* signal : {&program.status().changed(),
                                         &output.publisherStatus().changed(),
                                         &program.busy().changed(),
                                         &program.applyingInputs().changed(),
                                         &output.outputStarting().changed(),
                                         &checks.checksRunning().changed(),
                                         &youtube.youtubeBusy().changed(),
                                         &model.loading().gameLoading().changed(),
                                         &checks.checksPassed().changed(),
                                         &checks.preflightConfirmed().changed(),
                                         &output.broadcastWasStarted().changed(),
                                         &program.archiveWasStarted().changed(),
                                         &output.returnConfirmed().changed(),
                                         &youtube.youtubeEndConfirmed().changed(),
                                         &b.gameSession().changed(),
                                         &b.adHocSession().changed(),
                                         &b.relaySession().changed(),
                                         &b.scoringRehearsalSelected().changed(),
                                         &youtube.youtubeState().changed(),
                                         &youtube.youtubeCheckedAt().changed(),
                                         &youtube.youtubeStatusChecking().changed(),
                                         &b.updateSessionActive().changed(),
                                         &model.window().setupOpen().changed(),
                                         &model.health().problemReportStatus().changed(),
                                         &model.localScoring().localScoringGameID().changed(),
                                         &scorekeeperShown_.changed(),
                                         &i.videoID().changed(),
                                         &i.secondaryVideoID().changed(),
                                         &i.thirdVideoID().changed(),
                                         &i.audioID().changed(),
                                         &i.ambientID().changed(),
                                         &i.videoMode().changed(),
                                         &i.secondaryVideoMode().changed(),
                                         &i.thirdVideoMode().changed()}) {
        connections.push_back(signal->connect(changed));
    }
    // Stands apart from the list because the approval exists only with a lifecycle, and the
    // pointer may be null.
    if (lifecycle_) connections.push_back(lifecycle_->youtubeApproval().changed().connect(changed));
    return connections;
}

}  // namespace quelvo
