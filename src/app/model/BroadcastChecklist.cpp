#include "model/BroadcastChecklist.hpp"

#include "model/BroadcastState.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo {

BroadcastChecklist::Snapshot BroadcastChecklist::of(const YouTubeControl& youtube,
                                                    const PreflightChecks& checks,
                                                    const ProgramControl& program,
                                                    const OutputControl& output) {
    const BroadcastState& b = youtube.broadcast();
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
    return s;
}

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
