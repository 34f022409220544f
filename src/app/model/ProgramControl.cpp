/*
 * Starts, records and stops the program on the main executor and keeps the engine's last report.
 * The operator's calls first test shared state, such as an update or the outputs, and then hand
 * the slow part to a coroutine through spawnTask, which turns a failure into a notice. What came
 * of a command arrives separately: the engine's reports are posted to the main executor and reach
 * acceptStatus, so status_ changes there and not when the command is given. busy_ spans a start or
 * a stop and makes connect and canApplyInputs refuse meanwhile.
 */
#include "model/ProgramControl.hpp"

#include <algorithm>
#include <utility>

#include "base/LinuxPlaces.hpp"
#include "engine/EngineControl.hpp"
#include "model/BroadcastState.hpp"
#include "model/CapturePermission.hpp"
#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "model/LocalScoring.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/RecordingList.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/ScopedFlag.hpp"
#include "model/WebPregameSource.hpp"
#include "platform/Executor.hpp"
#include "platform/Outcome.hpp"
#include "platform/Task.hpp"

namespace quelvo {
namespace {

const std::string cameraPermissionOff =
    "Camera permission is off. Allow Zorvanta Quelvo in " + linuxPlaces::cameraPrivacy + ".";
const std::string microphonePermissionOff =
    "Microphone permission is off. Allow Zorvanta Quelvo in " + linuxPlaces::microphonePrivacy +
    ".";

// The chosen devices that need capture permission: a phone camera on the local network needs
// none.
std::vector<std::string> capturedCameras(const ProgramInputs& inputs) {
    std::vector<std::string> cameras;
    // Empty slots and local network cameras drop out, so with a phone camera alone the list is
    // empty and applyInputs asks for no camera permission.
    for (const std::string* id : {&inputs.video, &inputs.secondaryVideo, &inputs.thirdVideo}) {
        if (!id->empty() && !isLocalCameraIdentifier(*id)) cameras.push_back(*id);
    }
    return cameras;
}

std::vector<std::string> capturedMicrophones(const ProgramInputs& inputs) {
    std::vector<std::string> microphones;
    for (const std::string* id : {&inputs.audio, &inputs.ambient}) {
        if (!id->empty()) microphones.push_back(*id);
    }
    return microphones;
}

}  // namespace

// The deleter does nothing: self_ owns no memory and serves only as a sign of life. Weak pointers
// taken from it expire when this object is destroyed.
ProgramControl::ProgramControl(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](ProgramControl*) {}) {}

ProgramControl::~ProgramControl() {
    // Reports already posted to the main executor can still run after this; their weak pointer no
    // longer locks, so they do nothing.
    deps_.engine.setOnStatus(nullptr);
}

void ProgramControl::listenToEngine(std::function<void()> reported) {
    Executor& main = deps_.main;
    deps_.engine.setOnStatus([weak = std::weak_ptr<ProgramControl>(self_), &main,
                              reported = std::move(reported)](EngineStatus status) {
        main.post([weak, status = std::move(status), reported]() mutable {
            if (auto program = weak.lock()) program->acceptStatus(std::move(status), reported);
        });
    });
}

// Engine reports come at most five times a second: what only a change calls for is done on
// the transition alone.
void ProgramControl::acceptStatus(EngineStatus status, const std::function<void()>& reported) {
    // A reference into status_, so every comparison has to be made before the assign below
    // replaces the old report.
    const EngineStatus& previous = status_.get();
    const bool finalizingEnded = previous.finalizing && !status.finalizing;
    const bool recordingStarted = !previous.recording && status.recording;
    const bool replayChanged = previous.replay.clipURL != status.replay.clipURL;
    const bool recording = status.recording;
    status_.assign(std::move(status));
    if (recordingStarted) deps_.localScoring.archiveLocalScore();
    reported();
    // Tests the state, not the transition: after forgetArchive during a running recording, the
    // next report sets the flag again.
    if (recording && !archiveWasStarted_.get()) archiveWasStarted_.assign(true);
    // A new replay file and a finished recording both change the saved sessions: one listing.
    if (replayChanged || finalizingEnded) deps_.recordings.refreshRecordings();
}

void ProgramControl::spawnTask(Task<void> task) {
    spawn(
        deps_.main, std::move(task),
        [weak = std::weak_ptr<ProgramControl>(self_)](Outcome<void> outcome) {
            auto program = weak.lock();
            if (!program || outcome.ok() || outcome.cancelled()) return;
            const std::string message = messageOf(outcome.error(), "");
            if (!message.empty()) program->deps_.notice.post(message);
        },
        deps_.tasks);
}

std::optional<std::string> ProgramControl::inputConflict() const {
    const InputSettings& inputs = deps_.inputs;
    std::vector<std::string> chosen;
    for (CameraSlot slot : CameraSlots::allCases) {
        if (!inputs.cameraID(slot).empty()) chosen.push_back(inputs.cameraID(slot));
    }
    // Sorting brings equal identifiers together: A, B, A becomes A, A, B and is refused. Empty
    // slots were left out, so two unused slots do not clash.
    std::sort(chosen.begin(), chosen.end());
    if (std::adjacent_find(chosen.begin(), chosen.end()) != chosen.end()) {
        return "Choose a different device for each camera slot.";
    }
    if (status_->running) {
        for (CameraSlot slot : CameraSlots::allCases) {
            const std::string& id = inputs.cameraID(slot);
            for (CameraSlot other : CameraSlots::allCases) {
                if (other == slot || id.empty()) continue;
                // With A applied in the first slot and B in the second, choosing B for the first
                // is refused even if the second is now empty. A device kept in its own slot
                // passes.
                if (inputs.appliedCameraID(other) == id) {
                    return "Stop the program before moving devices between camera slots. Use "
                           "camera buttons for live cuts.";
                }
            }
        }
    }
    const std::string& ambient = inputs.ambientID().get();
    if (!ambient.empty() && ambient == inputs.audioID().get()) {
        return "Choose different devices for Ambient and Commentator 1.";
    }
    return std::nullopt;
}

void ProgramControl::connect() {
    if (deps_.broadcast.updateSessionActive().get()) {
        deps_.notice.post("Finish or dismiss the update before starting the program.");
        return;
    }
    if (busy_.get() || deps_.output.outputStarting().get() || deps_.checks.checksRunning().get()) {
        return;
    }
    if (auto conflict = inputConflict()) {
        deps_.notice.post(*std::move(conflict));
        return;
    }
    // Set only after the last early return, since the task is what clears both flags, and before
    // the task is spawned, so that a second call already finds the program busy.
    busy_.assign(true);
    applyingInputs_.assign(true);
    deps_.notice.clear();
    deps_.checks.reset(PreflightChecks::checksPending);
    spawnTask(applyInputs(deps_.inputs.programInputs()));
}

Task<bool> ProgramControl::authorized(CaptureMediaType type, std::vector<std::string> devices) {
    // The local copy keeps the permission object alive in the coroutine's frame while the answer
    // is awaited.
    std::shared_ptr<CapturePermission> permission = deps_.permission;
    const bool allowed = co_await permission->authorize(type, std::move(devices));
    captureAuthorizations_.note(type, allowed);
    co_return allowed;
}

void ProgramControl::requestCaptureAccess(std::function<void()> done) {
    spawnTask(askCaptureAccess(std::move(done)));
}

Task<void> ProgramControl::askCaptureAccess(std::function<void()> done) {
    const ProgramInputs chosen = deps_.inputs.programInputs();
    // A refusal does not end the task: the microphone is still asked about and done still runs.
    // Unlike in applyInputs, an empty device list does not skip the question.
    if (!captureAuthorizations_.camera) {
        co_await authorized(CaptureMediaType::video, capturedCameras(chosen));
    }
    if (!captureAuthorizations_.microphone) {
        co_await authorized(CaptureMediaType::audio, capturedMicrophones(chosen));
    }
    done();
}

// Past each await the parts are still there: the model's going stops the task first.
Task<void> ProgramControl::applyInputs(ProgramInputs chosen) {
    // The two guards clear the flags set by connect on each way out, be it a refused permission,
    // an exception or success.
    ScopedFlag<ProgramControl> busy(self_,
                                    [](ProgramControl& program) { program.busy_.assign(false); });
    ScopedFlag<ProgramControl> applying(
        self_, [](ProgramControl& program) { program.applyingInputs_.assign(false); });
    std::vector<std::string> cameras = capturedCameras(chosen);
    if (!cameras.empty() && !co_await authorized(CaptureMediaType::video, std::move(cameras))) {
        deps_.notice.post(cameraPermissionOff);
        co_return;
    }
    std::vector<std::string> microphones = capturedMicrophones(chosen);
    if (!microphones.empty() &&
        !co_await authorized(CaptureMediaType::audio, std::move(microphones))) {
        deps_.notice.post(microphonePermissionOff);
        co_return;
    }
    InputSettings& inputs = deps_.inputs;
    inputs.refreshDevices();
    deps_.engine.start(chosen);
    // Noted after start, so an exception from the engine leaves the applied selection as it was.
    // It is taken from chosen, not from the current selection: a choice changed during the
    // permission wait still shows as not applied.
    inputs.noteApplied(InputSettings::selectionOf(chosen));
    inputs.updateAudio();
    inputs.updatePiP();
    deps_.content.sendScoreboard();
}

void ProgramControl::record() {
    // Stopping comes before the other tests, so an update or loading highlights block only a new
    // recording. The choice rests on the last report, which may lag behind the engine.
    if (status_->recording) {
        // The engine's reports tell when the files are done.
        static_cast<void>(deps_.engine.stopRecording());
        return;
    }
    if (deps_.broadcast.updateSessionActive().get()) return;
    if (deps_.content.highlightLoading().get()) {
        deps_.notice.post("Finish loading highlights, or cancel loading, before recording.");
        return;
    }
    spawnTask(startRecording());
}

Task<void> ProgramControl::startRecording() {
    // An exception from the space check skips the engine's start and becomes the notice through
    // spawnTask.
    co_await deps_.storage.requireRecordingSpace();
    deps_.engine.startRecording(deps_.storage.recordingRoot());
}

void ProgramControl::stop() {
    if (deps_.output.publisherStatus()->active() || deps_.output.outputStarting().get()) {
        deps_.notice.post("Stop publishing before stopping the program.");
        return;
    }
    deps_.content.cancelWaitingRequest();
    deps_.pregame.stop();
    spawnTask(stopProgram());
}

// Not a coroutine itself: busy_ is set and the engine told to stop during the call, and only the
// wait is left to the returned task.
Task<void> ProgramControl::stopProgram() {
    busy_.assign(true);
    return endStop(deps_.engine.stop());
}

Task<void> ProgramControl::endStop(Task<void> engineStopped) {
    co_await std::move(engineStopped);
    busy_.assign(false);
}

bool ProgramControl::canApplyInputs() const {
    const EngineStatus& status = status_.get();
    if (!status.running) return false;
    if (busy_.get() || status.finalizing || deps_.output.outputStarting().get() ||
        deps_.checks.checksRunning().get() || deps_.broadcast.updateSessionActive().get()) {
        return false;
    }
    const InputApplicationState application = deps_.inputs.inputApplication();
    if (!application.running) return false;
    // A changed selection is enough, healthy or not. With an unchanged one, only inputs that are
    // unhealthy and not being applied give true.
    if (application.selected != application.applied) return true;
    // Applying the same inputs again is how a failing input recovers.
    return !application.applying && !application.healthy;
}

std::optional<std::string> ProgramControl::inputChecklistHint() const {
    const InputSettings& inputs = deps_.inputs;
    if (inputs.inputsReady()) return std::nullopt;
    const EngineStatus& status = status_.get();
    // The tests follow the order of the operator's steps, and the first gap wins: with a camera
    // chosen, no audio and the program stopped, the hint is "Select audio", not "Start Program".
    const bool noVideo = inputs.videoID()->empty();
    const bool noAudio = inputs.audioID()->empty();
    if (noVideo && noAudio) return "Select inputs";
    if (noAudio) return "Select audio";
    if (noVideo) return "Select camera";
    if (!status.running) return "Start Program";
    if (inputs.inputSelection() != inputs.appliedInputs()) return "Apply Inputs";
    if (!status.cameraHealthy) return "No video";
    if (!status.audioHealthy) return "No audio";
    if (!inputs.pipReadyForChecks()) return "Check PiP";
    return std::nullopt;
}

}  // namespace quelvo
