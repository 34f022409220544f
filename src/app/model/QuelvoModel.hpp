#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

class AdHocBroadcastStart;
class BannerState;
class BroadcastCancel;
class BroadcastChecklist;
class BroadcastHealthHistory;
class BroadcastReset;
class BroadcastState;
struct BuildFeatures;
class ClipSlots;
class ContentControls;
class DefaultsStore;
class DesktopOpening;
class DeviceWatch;
class DiagnosticRing;
class GameClockSources;
class GameLoading;
class HealthAttribution;
class InfoDictionary;
class InputSettings;
class LiveScoreLoop;
class LocalScoring;
class OperatorMessages;
class OperatorNotices;
class OutputControl;
class PowerState;
class PreflightChecks;
class ProgramControl;
class QuelvoModelDiagnostics;
class RecordingList;
class RecordingStorageState;
class RelayTest;
class ReplayControls;
class ScoreboardFreezeMarks;
class ScoringRehearsalLoop;
class StorageCleanup;
class WebPregameSource;
class WindowRequests;
class YouTubeControl;
struct GameLoaders;
struct RelayTestSetup;
class ScoringRehearsals;

// The application's one model: what every view reads and calls. Its state is kept in parts
// (broadcast state, inputs and audio, content controls, recording storage); the operations that
// span them are here. Everything runs on the main executor.
class QuelvoModel : public std::enable_shared_from_this<QuelvoModel> {
  public:
    struct Dependencies;

    static std::shared_ptr<QuelvoModel> create(Dependencies dependencies);
    // "Zorvanta Quelvo" in the user's videos folder.
    static std::filesystem::path standardRecordingRoot();
    ~QuelvoModel();
    QuelvoModel(const QuelvoModel&) = delete;
    QuelvoModel& operator=(const QuelvoModel&) = delete;

    BroadcastState& broadcast() { return broadcast_; }
    const BroadcastState& broadcast() const { return broadcast_; }
    // The operator's notices, one slot a source.
    OperatorNotices& notices() { return notices_; }
    const OperatorNotices& notices() const { return notices_; }
    ProgramControl& program() { return program_; }
    const ProgramControl& program() const { return program_; }
    InputSettings& inputs() { return inputs_; }
    const InputSettings& inputs() const { return inputs_; }
    ContentControls& content() { return content_; }
    const ContentControls& content() const { return content_; }
    RecordingStorageState& storage() { return storage_; }
    const RecordingStorageState& storage() const { return storage_; }
    StorageCleanup& storageCleanup() { return cleanup_; }
    const StorageCleanup& storageCleanup() const { return cleanup_; }
    BannerState& banner() { return banner_; }
    const BannerState& banner() const { return banner_; }
    LiveScoreLoop& scores() { return scores_; }
    const LiveScoreLoop& scores() const { return scores_; }
    GameLoading& loading() { return loading_; }
    const GameLoading& loading() const { return loading_; }
    YouTubeControl& youtube() { return youtube_; }
    const YouTubeControl& youtube() const { return youtube_; }
    PreflightChecks& checks() { return checks_; }
    const PreflightChecks& checks() const { return checks_; }
    OutputControl& output() { return output_; }
    const OutputControl& output() const { return output_; }
    ClipSlots& clips() { return clips_; }
    const ClipSlots& clips() const { return clips_; }
    ReplayControls& replays() { return replays_; }
    const ReplayControls& replays() const { return replays_; }
    GameClockSources& clocks() { return clocks_; }
    const GameClockSources& clocks() const { return clocks_; }
    RecordingList& recordings() { return recordings_; }
    const RecordingList& recordings() const { return recordings_; }
    ScoringRehearsals& rehearsals() { return rehearsals_; }
    const ScoringRehearsals& rehearsals() const { return rehearsals_; }
    HealthAttribution& health() { return health_; }
    const HealthAttribution& health() const { return health_; }
    const DiagnosticRing& diagnosticSamples() const { return diagnostics_; }
    const BroadcastHealthHistory& healthHistory() const { return healthHistory_; }
    const ScoreboardFreezeMarks& freezeMarks() const { return freezeMarks_; }
    QuelvoModelDiagnostics& diagnostics() { return modelDiagnostics_; }
    const QuelvoModelDiagnostics& diagnostics() const { return modelDiagnostics_; }
    LocalScoring& localScoring() { return localScoring_; }
    const LocalScoring& localScoring() const { return localScoring_; }
    OperatorMessages& messages() { return messages_; }
    const OperatorMessages& messages() const { return messages_; }
    // What the model hands to the browser and the file manager.
    DesktopOpening& desktop() { return desktop_; }
    // What the model asks of the main window.
    WindowRequests& window() { return window_; }
    const WindowRequests& window() const { return window_; }

    RelayTest& relayTest() { return relay_; }
    const RelayTestSetup& relaySetup() const { return relaySetup_; }

    // Stops the program for good and clears the setup when it is safe to forget the broadcast.
    BroadcastCancel& cancel() { return cancel_; }

    // The scoring rehearsal's own score loop.
    ScoringRehearsalLoop& scoringRehearsal() { return rehearsal_; }
    // Clears the loaded broadcast and everything derived from it.
    BroadcastReset& reset() { return reset_; }
    const BroadcastReset& reset() const { return reset_; }
    // The checklist's reading of the broadcast, its next step and the operator's readiness.
    BroadcastChecklist& checklist() { return checklist_; }
    const BroadcastChecklist& checklist() const { return checklist_; }

    const BuildFeatures& features() const { return features_; }
    // Where everything of the model runs; views hand results back through it.
    Executor& main() const;
    const InfoDictionary& info() const;
    const GameLoaders& loaders() const;
    WebPregameSource& pregame();
    const WebPregameSource& pregame() const;
    const WallClock& wallClock() const;
    DefaultsStore& defaults();

  private:
    explicit QuelvoModel(Dependencies dependencies);
    void start();
    // Takes a diagnostic sample now, unless the model is gone by then.
    std::function<void()> sampleWhileAlive();

    struct Parts;

    // The parts live together, made and destroyed in one order; the names below are theirs.
    std::unique_ptr<Parts> parts_;
    Dependencies& deps_;
    const BuildFeatures& features_;
    const RelayTestSetup& relaySetup_;
    BroadcastState& broadcast_;
    OperatorNotices& notices_;
    WindowRequests& window_;
    ProgramControl& program_;
    InputSettings& inputs_;
    ContentControls& content_;
    RecordingStorageState& storage_;
    DesktopOpening& desktop_;
    StorageCleanup& cleanup_;
    BannerState& banner_;
    LiveScoreLoop& scores_;
    GameLoading& loading_;
    ScoringRehearsalLoop& rehearsal_;
    YouTubeControl& youtube_;
    PreflightChecks& checks_;
    BroadcastChecklist& checklist_;
    OutputControl& output_;
    ClipSlots& clips_;
    ReplayControls& replays_;
    GameClockSources& clocks_;
    RecordingList& recordings_;
    ScoringRehearsals& rehearsals_;
    HealthAttribution& health_;
    DiagnosticRing& diagnostics_;
    ScoreboardFreezeMarks& freezeMarks_;
    // Read through a cache that refreshes itself.
    PowerState& power_;
    BroadcastHealthHistory& healthHistory_;
    QuelvoModelDiagnostics& modelDiagnostics_;
    LocalScoring& localScoring_;
    OperatorMessages& messages_;
    AdHocBroadcastStart& adHocStart_;
    BroadcastCancel& cancel_;
    RelayTest& relay_;
    BroadcastReset& reset_;
    TimerHandle healthSampleTimer_;
    std::unique_ptr<DeviceWatch> deviceWatch_;
};

}  // namespace quelvo
