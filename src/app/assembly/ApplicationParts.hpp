#pragma once

#include <memory>

#include "assembly/CachedSerialDevices.hpp"
#include "assembly/LocalCameraPairing.hpp"
#include "cameras/LocalCameraRegistry.hpp"
#include "cameras/RegisteredLocalCameras.hpp"
#include "engine/QuelvoEngine.hpp"
#include "model/FileChooser.hpp"
#include "model/NearbyCameraPairing.hpp"
#include "model/OrganizationSetup.hpp"
#include "model/QuelvoModel.hpp"
#include "model/QuelvoScoringCoordinator.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "platform/Clock.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/PulseAudioDirectory.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/SystemDescription.hpp"
#include "platform/UdevVideoDeviceLister.hpp"
#include "platform/V4l2Io.hpp"
#include "platform/V4l2VideoDirectory.hpp"
#include "platform/WorkerPool.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayPairingModel.hpp"
#include "web/LocalScorekeeper.hpp"

namespace quelvo {

// The application's model over the real engine, capture layers, publisher, settings file and
// desktop, each made once for the whole run. Nothing is opened or sent until the model asks.
class ApplicationParts {
  public:
    // `fileChooser` is the application's open panel.
    ApplicationParts(Executor& main, InfoDictionary info, std::shared_ptr<FileChooser> fileChooser);
    ~ApplicationParts();
    ApplicationParts(const ApplicationParts&) = delete;
    ApplicationParts& operator=(const ApplicationParts&) = delete;

    const std::shared_ptr<QuelvoModel>& model() const { return model_; }
    const std::shared_ptr<QuelvoEngine>& engine() const { return engine_; }
    // YouTube event control of the model's broadcast, for the views that obtain and end it.
    const std::shared_ptr<YouTubeLifecycle>& youtube() const { return youtube_; }
    // What the new broadcast's organization page connects to the organization service with.
    const OrganizationConnections& organizations() const { return *organizations_; }
    // A new search of the local network for phone cameras, and a new pairing of one into the
    // model's inputs: the nearby cameras sheet's for one presentation.
    std::unique_ptr<NearbyCameras> searchNearbyCameras() const;
    std::unique_ptr<NearbyCameraPairing> pairNearbyCamera() const;
    // What the main window's scoring coordinator reaches the scoring service and the keyring
    // through, on `main`.
    QuelvoScoringCoordinator::Dependencies scoringDependencies(Executor& main);
    // The Device Approval window's model, the same for the whole run.
    RelayPairingModel& relayPairing() { return *relayPairing_; }
    // This computer's name as the system gives it; empty when it gives none.
    const std::string& computerName() const { return computerName_; }
    // The host's monotonic clock, and a new replay player as the engine makes one: what the
    // replay preview plays its movies with.
    const MonotonicClock& hostClock() const { return hostClock_; }
    static std::shared_ptr<ReplayPlayback> makeReplayPlayer();
    // The local scorekeeper of the run, whose window shows its page: every game it saves goes
    // to the model's local scoring.
    LocalScorekeeper& localScorekeeper() { return *localScorekeeper_; }
    static std::unique_ptr<LocalScorekeeper> makeLocalScorekeeper(LocalScoring& scoring);

  private:
    std::shared_ptr<QuelvoEngine> makeEngine();
    std::shared_ptr<ProgramPublisher> makePublisher();

    SystemMonotonicClock hostClock_;
    std::shared_ptr<SystemWallClock> wallClock_ = std::make_shared<SystemWallClock>();
    std::shared_ptr<FileDefaultsStore> defaults_ =
        std::make_shared<FileDefaultsStore>(FileDefaultsStore::standardPath());
    std::string computerName_ = SystemDescription::computerName();
    KernelV4l2Io v4l2_;
    UdevVideoDeviceLister videoLister_;
    V4l2VideoDirectory video_{v4l2_, videoLister_};
    PulseAudioDirectory audio_{hostClock_};
    RegisteredLocalCameras pairedCameras_{LocalCameraRegistry::shared()};
    SerialQueue publishQueue_{"quelvo.publish"};
    H264EncoderFactory videoEncoders_;
    AacEncoderFactory audioEncoders_;
    std::shared_ptr<SerialQueue> highlightDecoding_ =
        std::make_shared<SerialQueue>("quelvo.highlight.decode");
    WorkerPool workers_{2};
    // The clock controls' serial adapters, listed from the start of the run.
    std::shared_ptr<CachedSerialDevices> serialDevices_;
    HttpsTransport logoTransport_;
    HttpsTransport youtubeTransport_;
    HttpsTransport healthTransport_;
    HttpsTransport relayTransport_;
    HttpsTransport organizationTransport_;
    HttpsTransport scoringTransport_;
    std::shared_ptr<const KeychainRelayCredentialStorage> organizationStorage_ =
        std::make_shared<KeychainRelayCredentialStorage>(
            KeychainRelayCredentialStorage::organization());
    std::shared_ptr<const KeychainRelayCredentialStorage> relayCredentials_ =
        std::make_shared<KeychainRelayCredentialStorage>();
    std::shared_ptr<YouTubeLifecycle> youtube_;
    std::shared_ptr<ProgramPublisher> publisher_ = makePublisher();
    std::shared_ptr<QuelvoEngine> engine_;
    std::shared_ptr<QuelvoModel> model_;
    std::unique_ptr<OrganizationConnections> organizations_;
    std::unique_ptr<LocalCameraPairing> cameraPairing_;
    std::unique_ptr<RelayPairingModel> relayPairing_;
    std::unique_ptr<LocalScorekeeper> localScorekeeper_;
};

}  // namespace quelvo
