#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "model/BroadcastState.hpp"
#include "model/CapturePermission.hpp"
#include "model/ContentControls.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/EngineControl.hpp"
#include "model/InputSettings.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/UrlOpener.hpp"
#include "model/WebPregameSource.hpp"
#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The application's one model: what every view reads and calls. Its state is kept in parts
// (broadcast state, inputs and audio, content controls, recording storage); the operations that
// span them are here. Everything runs on the main executor.
class QuelvoModel : public std::enable_shared_from_this<QuelvoModel> {
  public:
    // The checklist's next step.
    enum class NextAction {
        newBroadcast,
        startProgram,
        selectInputs,
        startRecording,
        runChecks,
        confirmReadiness,
        connectYouTube,
        startYouTube,
        startSending,
        openViewer,
        finishBroadcast,
        saveAndFinish,
        reviewFiles,
        wait
    };

    struct Dependencies {
        Executor& main;
        WorkerPool& workers;
        std::shared_ptr<EngineControl> engine;
        std::shared_ptr<DeviceCatalogue> devices;
        std::shared_ptr<DefaultsStore> defaults;
        InfoDictionary info;
        RecordingStorageState::StorageReader storageReader;
        std::shared_ptr<CapturePermission> permission;
        std::shared_ptr<UrlOpener> urlOpener;
        std::shared_ptr<WebPregameSource> pregame;
        std::shared_ptr<const WallClock> wallClock;
        std::shared_ptr<const ContinuousClock> continuousClock;
        std::filesystem::path recordingRoot;
        // A build that carries the cloud relay test loads nothing but that test.
        bool relayTestMode = false;
        // Lists the capture devices at once.
        bool discoverDevices = true;
    };

    static std::shared_ptr<QuelvoModel> create(Dependencies dependencies);
    // "Zorvanta Quelvo" in the user's videos folder.
    static std::filesystem::path standardRecordingRoot();
    ~QuelvoModel();
    QuelvoModel(const QuelvoModel&) = delete;
    QuelvoModel& operator=(const QuelvoModel&) = delete;

    BroadcastState& broadcast() { return broadcast_; }
    const BroadcastState& broadcast() const { return broadcast_; }
    InputSettings& inputs() { return inputs_; }
    const InputSettings& inputs() const { return inputs_; }
    ContentControls& content() { return content_; }
    const ContentControls& content() const { return content_; }
    RecordingStorageState& storage() { return storage_; }
    const RecordingStorageState& storage() const { return storage_; }

    // Applies the chosen inputs and starts the program; finishes in a task.
    void connect();
    // Starts the local recording after the space check, or stops the one that runs.
    void record();
    // Stops the program, and with it the recording, while nothing is being sent.
    void stop();
    // Clears the loaded broadcast and everything derived from it.
    void cleanup();
    void openWatch();

    bool canApplyInputs() const;
    std::optional<std::string> inputChecklistHint() const;
    NextAction nextAction() const;

    // YouTube event control needs its client, which this build does not have; starting an
    // event needs that control.
    bool supportsYouTubeControl() const { return false; }
    bool schoolYouTubeEndControl() const { return false; }
    bool canStartYouTube() const { return false; }
    bool usesVerifiedYouTubeLifecycle() const;
    bool needsSchoolEndingChoice() const;

  private:
    explicit QuelvoModel(Dependencies dependencies);
    void start();
    void acceptStatus(EngineStatus status);
    std::optional<std::string> inputConflict() const;
    Task<void> applyInputs(ProgramInputs inputs);
    Task<void> startRecording();
    // Runs the task on the main executor until it ends or the model goes; a failure other than
    // cancellation becomes the notice.
    void spawnTask(Task<void> task);

    Dependencies deps_;
    BroadcastState broadcast_;
    InputSettings inputs_;
    ContentControls content_;
    RecordingStorageState storage_;
    // Stopped when the model goes, so that no task of it resumes afterwards.
    std::stop_source tasks_;
};

}  // namespace quelvo
