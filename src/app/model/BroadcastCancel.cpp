/*
 * Cancels the loaded broadcast in two stages: cancelBroadcast() stops the waiting page, sending
 * and the program at once, and a task waits for the program before engineStopped() decides whether
 * the setup may be cleared. An error, output that is not idle, or a started event without a
 * confirmed end leaves the setup in place and posts a notice instead.
 */
#include "model/BroadcastCancel.hpp"

#include <utility>

#include "model/BroadcastReset.hpp"
#include "model/RecordingList.hpp"

namespace quelvo {

BroadcastCancel::BroadcastCancel(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// Does nothing while the checklist is busy, without a notice.
void BroadcastCancel::cancelBroadcast() {
    if (deps_.checks.checklistBusy()) return;
    deps_.pregame.stop();
    if (deps_.output.publisherStatus()->state != "idle") deps_.output.stopPublishing();
    // What the stop leads to happens in the task; a gone model's task ends cancelled unseen.
    spawn(
        deps_.main, clearOnceStopped(deps_.program.stopProgram()), [](Outcome<void>) {},
        deps_.tasks);
}

// Takes the stop by value so that the coroutine's frame owns it for as long as it waits.
Task<void> BroadcastCancel::clearOnceStopped(Task<void> programStopped) {
    co_await std::move(programStopped);
    engineStopped();
}

// The recordings are listed again first, so files just written show up even on the paths that
// return early.
void BroadcastCancel::engineStopped() {
    deps_.recordings.refreshRecordings();
    if (deps_.program.status()->lastError) {
        deps_.notice.post(
            "Program stopped. Check the recording error and saved files before clearing this "
            "broadcast.");
        return;
    }
    // Checked again after the wait, since stopping output may take longer than stopping the
    // program. Nothing retries; the operator has to cancel again.
    if (deps_.output.publisherStatus()->state != "idle") {
        deps_.notice.post(
            "Waiting for output to stop. Try Cancel Broadcast again when it is idle.");
        return;
    }
    // Never started, or started and confirmed ended, clears the setup; started without a confirmed
    // end keeps it.
    if (!deps_.output.broadcastWasStarted().get() || deps_.youtube.youtubeEndConfirmed().get()) {
        clearSetup();
        return;
    }
    deps_.notice.post(keptNotice());
}

std::string BroadcastCancel::keptNotice() const {
    if (deps_.broadcast.relayTestMode()) {
        return "Local output and recording stopped. End the cloud broadcast separately before "
               "clearing this session.";
    }
    return std::string("Local output and recording stopped. Complete the event in ") +
           (deps_.broadcast.isNFHS() ? "NFHS Console" : "YouTube Studio") +
           ", then use Finish broadcast to confirm it and clear the setup.";
}

// Each setter runs its own follow-up (restoring delays, sending the mix or the inset), so the
// order of the calls is the order of the effects.
void BroadcastCancel::clearSetup() {
    InputSettings& inputs = deps_.inputs;
    deps_.reset.clear();
    inputs.setVideoID("");
    inputs.setAudioID("");
    inputs.setAmbientID("");
    inputs.setSecondaryVideoID("");
    inputs.setThirdVideoID("");
    inputs.setThirdVideoMode(VideoInputMode::automatic);
    inputs.setPipCamera(CameraSlot::two);
    inputs.setVideoMode(VideoInputMode::automatic);
    inputs.setSecondaryVideoMode(VideoInputMode::automatic);
    inputs.setGain(0.0);
    inputs.setMuted(false);
    inputs.setTestTone(false);
    inputs.setAmbientGain(InputSettings::defaultAmbientGain);
    inputs.setAmbientMuted(true);
    inputs.forgetApplied();
    deps_.messages.forgetDismissedOperatorMessages();
    deps_.checks.inform(setupCleared);
}

}  // namespace quelvo
