#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DesktopDoubles.hpp"
#include "DeviceDoubles.hpp"
#include "GameServiceDoubles.hpp"
#include "HeldThumbnails.hpp"
#include "RelayDoubles.hpp"
#include "ScriptedEngine.hpp"
#include "ScriptedPublisher.hpp"
#include "ScriptedWebSource.hpp"
#include "ScriptedYouTube.hpp"
#include "app/model/PublishedTestAccess.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/DeviceNotifications.hpp"
#include "model/GameLoaders.hpp"
#include "model/HealthReporting.hpp"
#include "model/QuelvoModel.hpp"
#include "model/RecordingTrash.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/Clock.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/WorkerPool.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {
class QuelvoEngine;
}

namespace quelvo::model_test {

// Time that counts suspend, following the test's executor, plus whatever time slept away.
class FollowingContinuousClock final : public ContinuousClock {
  public:
    explicit FollowingContinuousClock(const ManualExecutor& executor) : executor_(executor) {}
    Nanoseconds now() const override { return executor_.now() + slept; }
    Nanoseconds slept{0};

  private:
    const ManualExecutor& executor_;
};

// A model on virtual time over doubles. Built on first use, so a test can arrange its parts.
struct ModelHarness {
    ModelHarness();
    ~ModelHarness();

    QuelvoModel& model();
    // The same model, for parts that hold it weakly.
    std::shared_ptr<QuelvoModel> sharedModel();
    // Builds the model again over the same settings, as at the next start of the program.
    QuelvoModel& restart();
    // Runs the main executor until `done` holds, waiting (on real time, bounded) for replies of
    // the worker pool; true when it came to hold.
    bool settleUntil(const std::function<bool()>& done);
    // Waits until the one worker has done what it was given so far and its replies reached the
    // model; false when it did not within the bound.
    bool settleWorkers();
    // Hands the engine a status and lets it reach the model.
    void report(const EngineStatus& status);
    // A running program whose applied inputs are the current choice, all healthy.
    void runWithAppliedInputs();
    EngineStatus healthyStatus() const;
    // Types the code, loads it, and answers every call of the load: the school "NORTH" with
    // the colours "#112233" and "#445566", and the matched opponent.
    void loadCode(const std::string& code, const GameSession& session = sessionOf());
    void answerLoad(const GameSession& session);
    // A loaded code broadcast on healthy applied inputs whose checks passed and whose readiness
    // is confirmed: nothing blocks sending.
    void makeReadyToSend(const GameSession& session = sessionOf());
    // Drops the loaded game session alone, as if it vanished under a running operation.
    void clearGameSession();
    // Hands the publisher a status and lets it reach the model.
    void reportPublisher(const PublisherStatus& status);
    // The engine calls that `action` makes, once the model exists.
    std::vector<std::string> engineCallsOf(const std::function<void()>& action);

    ManualExecutor main;
    WorkerPool workers{1};
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::shared_ptr<ScriptedPublisher> publisher = std::make_shared<ScriptedPublisher>();
    std::shared_ptr<ScriptedYouTube> youtube = std::make_shared<ScriptedYouTube>();
    // The real YouTube event control in place of the scripted one.
    std::shared_ptr<YouTubeEventControl> youtubeControl;
    std::shared_ptr<ListedDevices> devices = std::make_shared<ListedDevices>();
    std::shared_ptr<DefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ScriptedPermission> permission = std::make_shared<ScriptedPermission>();
    std::shared_ptr<OpenedUrls> urls = std::make_shared<OpenedUrls>();
    std::shared_ptr<ScriptedWebSource> web = std::make_shared<ScriptedWebSource>();
    std::shared_ptr<RevealedItems> revealed = std::make_shared<RevealedItems>();
    // None unless a test moves folders to the Trash.
    std::shared_ptr<RecordingTrash> trash;
    HeldGameService games;
    std::shared_ptr<HeldFileChooser> chooser = std::make_shared<HeldFileChooser>();
    HeldThumbnails thumbnails;
    // The application's own thumbnail reader in place of the held one.
    bool realThumbnails = false;
    // The game service the model reads; the held one unless a test gives another.
    std::optional<GameLoaders> loaders;
    std::shared_ptr<ManualWallClock> wallClock = std::make_shared<ManualWallClock>();
    std::shared_ptr<FollowingContinuousClock> continuousClock =
        std::make_shared<FollowingContinuousClock>(main);
    InfoDictionary info;
    std::optional<std::int64_t> freeBytes = std::int64_t(50'000'000'000);
    // Runs on the worker at the start of each volume read.
    std::function<void()> beforeRead = [] {};
    // The folders whose volume was read, in order; read on the worker, so behind a lock.
    std::vector<std::filesystem::path> readRoots() const;
    // A relay test build: with the built-in test, or with a configuration that cannot be read.
    bool relayTestMode = false;
    bool relayConfigurationInvalid = false;
    std::shared_ptr<ScriptedRelayPairing> relayPairing = std::make_shared<ScriptedRelayPairing>();
    // In place of `relayPairing` when set: the application's own relay test pairing.
    std::shared_ptr<RelayTestPairing> realRelayPairing;
    // Changes what the model is made over, just before it is made: for example the bodies of its
    // ad-hoc start and of the relay test's checks and start.
    std::function<void(QuelvoModel::Dependencies&)> arrange;
    // Not there until a part of the model makes it, inside the harness's own folder.
    peers::TemporaryFolder recordings;
    std::filesystem::path recordingRoot = recordings.path() / "Zorvanta Quelvo";
    bool discoverDevices = true;
    // In place of `devices` when set: the application's own catalogue.
    std::shared_ptr<DeviceCatalogue> catalogue;
    // In place of `engine` when set: the application's own engine. Its state reports to `main`
    // from the media thread, so the harness waits for that state to go before `main` does.
    std::shared_ptr<QuelvoEngine> realEngine;
    std::shared_ptr<DeviceNotifications> deviceNotifications;
    ControllerClockReaderFactory clockReader;
    SchoolHealthReporterFactory healthReporter;
    BroadcastHealthJournalFactory healthJournal;
    std::shared_ptr<LocalScoringStore> localScoringStore;
    LocalScoringStoreFactory openScoringStore;
    std::optional<std::filesystem::path> scorekeeperResources;
    // The main window's view state, taking the model's requests as the window's does.
    WorkspaceViewState window;

  private:
    RecordingStorageSpace readVolume(const std::filesystem::path& root);
    std::shared_ptr<RelayTestPairing> relayPairingOf();

    mutable std::mutex readsMutex_;
    std::vector<std::filesystem::path> readRoots_;
    std::shared_ptr<QuelvoModel> model_;
};

}  // namespace quelvo::model_test
