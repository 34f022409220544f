/*
 * Works out where the operator stands in a broadcast and what to do next. nextAction() reads the
 * live parts and picks a step; snapshot() stores that step beside the values it copies. phase(),
 * status(), viewerAvailable() and action() then judge a snapshot alone, and action() may override
 * the stored step. confirmReadiness() is the one method here that changes anything.
 */
#include "model/BroadcastChecklist.hpp"

#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo {

BroadcastChecklist::Snapshot BroadcastChecklist::snapshot() const {
    const BroadcastState& b = deps_.broadcast;
    const YouTubeControl& youtube = deps_.youtube;
    const PreflightChecks& checks = deps_.checks;
    const ProgramControl& program = deps_.program;
    const OutputControl& output = deps_.output;
    Snapshot s;
    s.loaded = b.hasLoadedSession();
    s.localOnly = b.isLocalOnly();
    s.finished = checks.checklistFinished();
    s.busy = checks.checklistBusy();
    s.sendingPaused = checks.sendingPaused();
    s.relayMode = b.relayTestMode();
    s.publisherState = output.publisherStatus()->state;
    s.engineRunning = program.status()->running;
    s.engineRecording = program.status()->recording;
    s.youtubeEndConfirmed = youtube.youtubeEndConfirmed().get();
    s.broadcastWasStarted = output.broadcastWasStarted().get();
    s.archiveWasStarted = program.archiveWasStarted().get();
    s.checksPassed = checks.checksPassed().get();
    s.preflightConfirmed = checks.preflightConfirmed().get();
    s.scoringRehearsalSelected = b.scoringRehearsalSelected().get();
    s.youtubeState = youtube.youtubeState().get();
    s.verifiedLifecycle = youtube.usesVerifiedYouTubeLifecycle();
    s.needsSchoolEndingChoice = youtube.needsSchoolEndingChoice();
    s.supportsYouTubeControl = youtube.supportsYouTubeControl();
    s.schoolYouTubeEndControl = youtube.schoolYouTubeEndControl();
    s.youtubeFresh = youtube.youtubeFresh();
    s.unappliedInputs = deps_.inputs.inputApplication().unapplied();
    s.nextAction = nextAction();
    return s;
}

// The order of the tests is the priority: the first that applies wins, so moving one changes which
// step is offered.
NextAction BroadcastChecklist::nextAction() const {
    const BroadcastState& b = deps_.broadcast;
    const OutputControl& output = deps_.output;
    const YouTubeControl& control = deps_.youtube;
    const PreflightChecks& checks = deps_.checks;
    const ProgramControl& program = deps_.program;
    const InputSettings& inputs = deps_.inputs;
    const EngineStatus& status = program.status().get();
    if (checks.checklistBusy()) return NextAction::reviewSettings;
    if (!b.hasLoadedSession()) return NextAction::newBroadcast;
    const auto& youtube = control.youtubeState().get();
    // Recording or a running engine still has to be saved; otherwise only the files are left to
    // look at.
    const auto finish = [&] {
        return status.running || status.recording ? NextAction::saveAndFinish
                                                  : NextAction::reviewFiles;
    };
    if (output.publisherStatus()->active()) {
        // All three are needed: a known state, its approval and "live". A null state counts as not
        // live.
        const bool live = youtube && youtube->approved && youtube->is("live");
        if (control.usesVerifiedYouTubeLifecycle() && !live) {
            return control.canStartYouTube() ? NextAction::startYouTube
                                             : NextAction::reviewSettings;
        }
        // Once the return is confirmed nothing is pending, so the step is reviewSettings; action()
        // turns that back into openViewer while the viewer is available.
        return output.returnConfirmed().get() ? NextAction::reviewSettings : NextAction::openViewer;
    }
    // Output is not active here. A started broadcast that is neither confirmed ended nor complete
    // falls through to the steps below, so after a dropout with everything else in order the step
    // is startSending again.
    if (output.broadcastWasStarted().get()) {
        if (control.youtubeEndConfirmed().get()) return finish();
        if (b.isLocalOnly() || control.youtubeEventComplete()) return NextAction::finishBroadcast;
    }
    if (!b.isLocalOnly()) {
        if (!status.running) return NextAction::startProgram;
        if (!inputs.inputsReady()) return NextAction::selectInputs;
        if (!checks.checksPassed().get()) return NextAction::runChecks;
        // An archive that was started counts even if recording has since stopped, so the operator
        // is not sent back to this step.
        if (!program.archiveWasStarted().get() && !status.recording)
            return NextAction::startRecording;
        if (!checks.preflightConfirmed().get() || control.needsSchoolEndingChoice()) {
            return NextAction::confirmReadiness;
        }
        if (control.supportsYouTubeControl() && !control.schoolYouTubeEndControl() &&
            !(youtube && youtube->approved)) {
            return NextAction::connectYouTube;
        }
        return checks.publishBlocker() ? NextAction::reviewSettings : NextAction::startSending;
    }
    // For a local session: a running engine with no archive gives startRecording, recording gives
    // saveAndFinish, and a stopped engine with an archive gives reviewFiles.
    if (status.recording || program.archiveWasStarted().get()) return finish();
    return status.running ? NextAction::startRecording : NextAction::startProgram;
}

// Returns silently if a condition no longer holds, since it may have changed after the question
// was put. Where a school ending choice is needed, only a manual ending is accepted. The ending is
// stored before the confirmation.
void BroadcastChecklist::confirmReadiness(bool manualEnding) {
    PreflightChecks& checks = deps_.checks;
    YouTubeControl& youtube = deps_.youtube;
    if (!checks.checksPassed().get() || !deps_.inputs.inputsReady() || checks.checklistBusy()) {
        return;
    }
    if (youtube.needsSchoolEndingChoice() && !manualEnding) return;
    youtube.chooseEnding(manualEnding);
    checks.confirm();
}

// Runs from 0, nothing loaded, to 3, finished. A local session whose recording has stopped is at 3
// even while the engine runs; one that is running but has no archive yet is at 2.
int BroadcastChecklist::phase(const Snapshot& s) {
    if (!s.loaded) return 0;
    if (s.youtubeEndConfirmed) return 3;
    if (!s.idle() || s.broadcastWasStarted) return 2;
    if (s.localOnly) {
        if (s.archiveWasStarted && !s.engineRecording) return 3;
        return s.engineRunning || s.engineRecording ? 2 : 1;
    }
    if (!s.checksPassed || !s.preflightConfirmed || s.needsSchoolEndingChoice) return 1;
    return 2;
}

bool BroadcastChecklist::viewerAvailable(const Snapshot& s) {
    return s.publisherState == "sending" && (!s.verifiedLifecycle || s.youtubeLiveAndFresh());
}

// The first match wins, so a confirmed end hides everything else. With a verified lifecycle,
// output that is not idle and a stale YouTube state, the word is "CHECK STATUS"; once idle it
// falls through to "READY".
std::string BroadcastChecklist::status(const Snapshot& s) {
    if (s.youtubeEndConfirmed) return "ENDED";
    if (s.localOnly) {
        if (s.finished) return "TEST SAVED";
        return s.scoringRehearsalSelected ? "LOCAL TEST" : "OFFLINE TEST";
    }
    if (s.sendingPaused) return "PAUSED";
    if (s.verifiedLifecycle) {
        if (s.youtubeLiveAndFresh()) return "ON AIR";
        if (!s.idle()) return s.youtubeFresh ? "PREPARING" : "CHECK STATUS";
    } else if (!s.idle()) {
        return s.relayMode ? "TO RELAY" : "SENDING";
    }
    return s.loaded ? "READY" : "SETUP";
}

// A confirmed end is weighed before unapplied inputs, so an ended broadcast is not held up by
// them. Unapplied inputs in turn come before a missing approval, even during sending.
NextAction BroadcastChecklist::action(const Snapshot& s) {
    if (s.busy) return NextAction::reviewSettings;
    if (s.youtubeEndConfirmed) {
        return s.finished ? NextAction::reviewFiles : NextAction::saveAndFinish;
    }
    if (s.loaded && s.unappliedInputs) return NextAction::selectInputs;
    if (s.supportsYouTubeControl && !s.schoolYouTubeEndControl && !s.idle() &&
        !s.youtubeApproved()) {
        return NextAction::connectYouTube;
    }
    if (s.nextAction == NextAction::reviewSettings && viewerAvailable(s)) {
        return NextAction::openViewer;
    }
    return s.nextAction;
}

}  // namespace quelvo
