#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/EngineControl.hpp"
#include "model/CapturePermission.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/DeviceNotifications.hpp"
#include "model/FileChooser.hpp"
#include "model/GameLoaders.hpp"
#include "model/HealthReporting.hpp"
#include "model/ItemRevealer.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/QuelvoModel.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RecordingTrash.hpp"
#include "model/RelayTestPairing.hpp"
#include "model/ReplayControls.hpp"
#include "model/UrlOpener.hpp"
#include "model/WebPregameSource.hpp"
#include "model/YouTubeEventControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/WorkerPool.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

// What the model is made over: the application's real parts, or a test's doubles.
struct QuelvoModel::Dependencies {
    Executor& main;
    WorkerPool& workers;
    std::shared_ptr<EngineControl> engine;
    std::shared_ptr<PublisherControl> publisher;
    std::shared_ptr<DeviceCatalogue> devices;
    std::shared_ptr<DefaultsStore> defaults;
    InfoDictionary info;
    RecordingStorageState::StorageReader storageReader;
    std::shared_ptr<CapturePermission> permission;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<WebPregameSource> pregame;
    GameLoaders loaders;
    std::shared_ptr<YouTubeEventControl> youtube;
    std::shared_ptr<const WallClock> wallClock;
    std::shared_ptr<const ContinuousClock> continuousClock;
    std::filesystem::path recordingRoot;
    // Reads the build's cloud relay test and serves it; none, the build has no relay test.
    // A build that carries one loads nothing but that test.
    std::shared_ptr<RelayTestPairing> relayPairing = nullptr;
    // Lists the capture devices at once.
    bool discoverDevices = true;
    // The bodies of the ad-hoc start and of the relay test's checks and start; unset, the
    // model's own.
    OutputControl::AdHocStart adHocStart = nullptr;
    OutputControl::RelayStart relayStart = nullptr;
    PreflightChecks::RelayChecks relayChecks = nullptr;
    // Unset, no panel opens.
    std::shared_ptr<FileChooser> fileChooser = nullptr;
    // Where "Show files", the saved replay and cleanup go; unset, none is used.
    std::shared_ptr<ItemRevealer> revealer = nullptr;
    std::shared_ptr<RecordingTrash> trash = nullptr;
    // Reads replay thumbnails; the real reader on the workers when unset.
    ReplayControls::ThumbnailLoader loadThumbnail = nullptr;
    // Unset, none of these exists: the clock reader, capture-device notifications, the
    // school health reporter and the broadcast health journal.
    ControllerClockReaderFactory clockReader = nullptr;
    std::shared_ptr<DeviceNotifications> deviceNotifications = nullptr;
    SchoolHealthReporterFactory healthReporter = nullptr;
    BroadcastHealthJournalFactory healthJournal = nullptr;
    // The local scoring store, else opened on first use with `openScoringStore` from the
    // local scorekeeper's resources; without either there is no local scoring.
    std::shared_ptr<LocalScoringStore> localScoringStore = nullptr;
    LocalScoringStoreFactory openScoringStore = nullptr;
    std::optional<std::filesystem::path> scorekeeperResources = std::nullopt;
};
}  // namespace quelvo
