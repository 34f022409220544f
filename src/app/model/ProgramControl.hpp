#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/EngineStatus.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/OperatorNotices.hpp"
#include "model/Published.hpp"

namespace quelvo {

// Only references and signatures name these, so that the views reading the program's state pay
// for this header alone.
class BroadcastState;
class CapturePermission;
class ContentControls;
class EngineControl;
class Executor;
class InputSettings;
class LocalScoring;
class OutputControl;
class PreflightChecks;
class RecordingList;
class RecordingStorageState;
class WebPregameSource;
struct ProgramInputs;
template <typename T>
class Task;

// The program as the engine runs it: starting it on the chosen inputs, the recording, stopping
// it, and the engine's last report with the model's own work on it under way. Lives on the main
// executor.
class ProgramControl {
  public:
    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        std::shared_ptr<CapturePermission> permission;
        WebPregameSource& pregame;
        const BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        // Stopped by the model's root before any part goes, since the tasks resume into them.
        std::stop_token tasks;
        // The parts below are made after this one and read only once all exist.
        const OutputControl& output;
        InputSettings& inputs;
        ContentControls& content;
        RecordingStorageState& storage;
        PreflightChecks& checks;
        LocalScoring& localScoring;
        RecordingList& recordings;
    };

    explicit ProgramControl(Dependencies dependencies);
    ~ProgramControl();
    ProgramControl(const ProgramControl&) = delete;
    ProgramControl& operator=(const ProgramControl&) = delete;

    const Published<EngineStatus>& status() const { return status_; }
    // The program is being started, stopped or cancelled: nothing else may change it meanwhile.
    const Published<bool>& busy() const { return busy_; }
    // The chosen inputs are on their way to the engine.
    const Published<bool>& applyingInputs() const { return applyingInputs_; }
    // The local recording of the loaded broadcast has run at some point.
    const Published<bool>& archiveWasStarted() const { return archiveWasStarted_; }
    // How the last capture asked for went, in the support report's words.
    const CaptureAuthorizations& captureAuthorizations() const { return captureAuthorizations_; }

    // Takes the engine's reports from now on; `reported` runs after each is taken.
    void listenToEngine(std::function<void()> reported);
    // Applies the chosen inputs and starts the program; finishes in a task.
    void connect();
    // Starts the local recording after the space check, or stops the one that runs.
    void record();
    // Stops the program, and with it the recording, while nothing is being sent.
    void stop();
    // Stops the program without the operator's checks, busy at once; the task answers once the
    // engine has stopped and the program is no longer busy. It resumes into this part: await it
    // under the model's tasks.
    Task<void> stopProgram();
    // Asks to capture from the chosen devices of each kind not asked about yet, then calls
    // `done`; a kind already answered is not asked again.
    void requestCaptureAccess(std::function<void()> done);
    // The next broadcast has no recording yet.
    void forgetArchive() { archiveWasStarted_.assign(false); }

    bool canApplyInputs() const;
    std::optional<std::string> inputChecklistHint() const;

  private:
    void acceptStatus(EngineStatus status, const std::function<void()>& reported);
    std::optional<std::string> inputConflict() const;
    Task<void> applyInputs(ProgramInputs inputs);
    // Asks for capture from `devices`, keeping the answer for the support report.
    Task<bool> authorized(CaptureMediaType type, std::vector<std::string> devices);
    Task<void> startRecording();
    Task<void> endStop(Task<void> engineStopped);
    Task<void> askCaptureAccess(std::function<void()> done);
    // Runs the task on the main executor until it ends or the model goes; a failure other than
    // cancellation becomes the notice.
    void spawnTask(Task<void> task);

    Dependencies deps_;
    // Held weakly by tasks and the engine's reports, so that they touch nothing of a gone model.
    std::shared_ptr<ProgramControl> self_;
    Published<EngineStatus, ProgramControl> status_;
    Published<bool, ProgramControl> busy_;
    Published<bool, ProgramControl> applyingInputs_;
    Published<bool, ProgramControl> archiveWasStarted_;
    CaptureAuthorizations captureAuthorizations_;
};

}  // namespace quelvo
