/*
 * Connects the model's window requests to the flags that dialogs and sheets observe. follow makes
 * the connections and should run once per request source, since a second call would connect
 * everything again. After that, take sets or clears a sheet's flag, and answer raises the flag for
 * a broadcast step. In the other direction, changes to the two setup flags are reported back to
 * the model.
 */
#include "model/presentation/WorkspaceViewState.hpp"

namespace quelvo {

// Whichever of the two goes first takes the connections with it.
void WorkspaceViewState::follow(WindowRequests& requests) {
    requests.sheetRequested().connect(sigc::mem_fun(*this, &WorkspaceViewState::take));
    requests.stepRequested().connect(sigc::mem_fun(*this, &WorkspaceViewState::answer));
    // sigc cannot see the objects a lambda captures, so both are named here; without that, the
    // connection could outlive one and call through a dangling reference.
    const auto reportSetup = sigc::track_object(
        [this, &requests] {
            // Both flags are read on each change, so closing one setup screen while the other is
            // open still reports open.
            requests.setSetupOpen(showFirstRun.get() || showBroadcastSettings.get());
        },
        *this, requests);
    showFirstRun.changed().connect(reportSetup);
    showBroadcastSettings.changed().connect(reportSetup);
}

// A screen already as asked stays as it is, unnotified.
void WorkspaceViewState::take(Sheet sheet, bool shown) {
    Published<bool, Unowned>& flag = flagOf(sheet);
    if (flag.get() != shown) flag.assign(shown);
}

// Only raises flags and never lowers one. Unlike take, it assigns without first comparing the
// current value.
void WorkspaceViewState::answer(WindowStep step) {
    switch (step) {
        case WindowStep::newBroadcast:
            showNewBroadcast.assign(true);
            return;
        case WindowStep::nextBroadcast:
            confirmNextBroadcast.assign(true);
            return;
        case WindowStep::readiness:
            showReadinessConfirmation.assign(true);
            return;
        case WindowStep::goLive:
            confirmGoLive.assign(true);
            return;
        case WindowStep::youtubeStart:
            confirmYouTubeStart.assign(true);
            return;
        case WindowStep::youtubeEnd:
            confirmYouTubeEnd.assign(true);
            return;
        case WindowStep::stopOutput:
            confirmStopOutput.assign(true);
            return;
        case WindowStep::cancel:
            confirmCancelBroadcast.assign(true);
            return;
        case WindowStep::files:
            showFiles.assign(true);
            return;
        case WindowStep::storage:
            showStorage.assign(true);
            return;
        case WindowStep::inputs:
            // Bringing the sources into view is a single event with nothing to close later, so it
            // is a signal and not a flag.
            inputsWanted.emit();
            return;
    }
}

Published<bool, Unowned>& WorkspaceViewState::flagOf(Sheet sheet) {
    switch (sheet) {
        case Sheet::about:
            return showAbout;
        case Sheet::broadcastSettings:
            return showBroadcastSettings;
        case Sheet::firstRun:
            return showFirstRun;
        case Sheet::scorekeeper:
            return showScorekeeper;
        case Sheet::youtubeLaptopApproval:
            return showYouTubeLaptopApproval;
        case Sheet::manualBroadcastEnd:
            // Leaves the switch for the final return, so a reference to a real flag comes back on
            // every path.
            break;
    }
    return showManualBroadcastEnd;
}

}  // namespace quelvo
