/*
 * Wires the application's long-lived objects together and takes them down again. Control starts in
 * the member initializers, which make the publisher and then the engine around it. The
 * constructor's body then builds the pairing models, gathers the model's dependencies, creates the
 * model, and last makes what needs the finished model. Many of these objects hold references into
 * this one, so it must outlive them, and the destructor lets go in order of dependence. The
 * remaining methods make short-lived helpers for the views from the same shared parts.
 */
#include "assembly/ApplicationParts.hpp"

#include "assembly/ControllerClockInputReader.hpp"
#include "assembly/DesktopRecordingTrash.hpp"
#include "assembly/DesktopUrlOpener.hpp"
#include "assembly/FileManagerReveal.hpp"
#include "assembly/KeychainRelayPairing.hpp"
#include "assembly/KeychainRelayTestPairing.hpp"
#include "engine/EngineAssembly.hpp"
#include "games/QuelvoServices.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/CaptureDeviceNotifications.hpp"
#include "model/DeviceCapturePermission.hpp"
#include "model/FileChooser.hpp"
#include "model/GameLoaders.hpp"
#include "model/LocalScoring.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "replays/BroadcastClipImporter.hpp"
#include "replays/ClipPlayer.hpp"
#include "replays/HighlightClipPlayer.hpp"
#include "replays/ReplayBuffer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/ReplayPlayer.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"
#include "web/LocalScorekeeperFiles.hpp"
#include "web/WebKitPregameSource.hpp"

namespace quelvo {

// Members are initialized in the order the header declares them, whatever the order written here:
// the publisher's default initializer runs before makeEngine(), and both run before this body. A
// member that either of them uses must therefore stay declared above publisher_ or engine_.
ApplicationParts::ApplicationParts(Executor& main, InfoDictionary info,
                                   std::shared_ptr<FileChooser> fileChooser)
    : serialDevices_(std::make_shared<CachedSerialDevices>(main, workers_)), engine_(makeEngine()) {
    // One opener serves the YouTube lifecycle, the model and the file revealer.
    auto opener = std::make_shared<DesktopUrlOpener>();
    youtube_ = std::make_shared<YouTubeLifecycle>(YouTubeLifecycle::Dependencies{
        main, opener, YouTubeControlClient::connection(youtubeTransport_, main),
        organizationStorage_,
        YouTubeLifecycle::approvalModelsOver(
            QuelvoOrganizationClient::defaultTransport(youtubeTransport_, main),
            *organizationStorage_, *wallClock_),
        info.boolean("QuelvoDurableYouTubeEndingEnabled").value_or(false)});
    // Read while `info` is still whole: it is moved into the model's dependencies below, so
    // everything else that needs it has to come before that.
    const std::string build = SchoolHealthReporter::buildOf(info);
    cameraPairing_ = std::make_unique<LocalCameraPairing>(
        LocalCameraPairing::Dependencies{main, workers_, info, computerName_});
    relayPairing_ = KeychainRelayPairing::model(
        {main, relayTransport_, info, *defaults_, *relayCredentials_, *wallClock_});
    auto continuousClock = std::make_shared<SystemContinuousClock>();
    // Filled by position, so the order here must follow the order of the fields in
    // QuelvoModel::Dependencies; the rest are set by name afterwards.
    QuelvoModel::Dependencies dependencies{
        main,
        workers_,
        engine_,
        publisher_,
        std::make_shared<CaptureDeviceCatalogue>(video_, audio_),
        defaults_,
        std::move(info),
        &RecordingStorageSpace::read,
        std::make_shared<DeviceCapturePermission>(video_, audio_, workers_),
        opener,
        WebKitPregameSource::create({main, continuousClock}),
        GameLoaders::over(QuelvoServices::game(),
                          std::make_shared<LogoFetcher>(logoTransport_, workers_, main), main),
        youtube_,
        wallClock_,
        continuousClock,
        QuelvoModel::standardRecordingRoot()};
    // Works over the same transport and credentials as relayPairing_, so both see the same stored
    // device approvals.
    dependencies.relayPairing =
        std::make_shared<KeychainRelayTestPairing>(KeychainRelayTestPairing::Dependencies{
            main, relayTransport_, defaults_, relayCredentials_, wallClock_});
    dependencies.fileChooser = std::move(fileChooser);
    dependencies.revealer = std::make_shared<FileManagerReveal>(opener);
    dependencies.trash = std::make_shared<DesktopRecordingTrash>();
    dependencies.deviceNotifications = std::make_shared<CaptureDeviceNotifications>(video_, audio_);
    dependencies.openScoringStore = [](const std::filesystem::path& root, std::string rules) {
        return std::make_shared<ScriptedLocalScoringStore>(root, std::move(rules));
    };
    dependencies.scorekeeperResources = LocalScorekeeperFiles::installed();
    dependencies.clockReader = ControllerClockInputReader::factory(serialDevices_);
    // Captures `this` and `main` by reference but `build` by value, since the model may call it
    // long after this constructor has returned. Each call makes a new reporter for the outbox it
    // is given, with organization credentials rather than relay ones.
    dependencies.healthReporter = [this, &main, build](std::filesystem::path outbox) {
        return std::make_shared<SchoolHealthReporter>(SchoolHealthReporter::Dependencies{
            main, workers_, *wallClock_, std::move(outbox), organizationStorage_,
            QuelvoOrganizationClient::defaultTransport(healthTransport_, main), build});
    };
    dependencies.healthJournal = [](BroadcastHealthJournal::Completion onFailure) {
        return std::make_shared<BroadcastHealthJournal>(std::move(onFailure));
    };
    // Takes the dependencies away, so every field must be set above this line.
    model_ = QuelvoModel::create(std::move(dependencies));
    localScorekeeper_ = makeLocalScorekeeper(model_->localScoring());
    organizations_ = std::make_unique<OrganizationConnections>(OrganizationConnections{
        main,
        QuelvoOrganizationClient::defaultTransport(organizationTransport_, main),
        *organizationStorage_,
        *defaults_,
        *wallClock_,
        {},
        computerName_});
}

// The callback keeps a plain reference to `scoring`, so the scorekeeper must be destroyed before
// the model that owns it. Failed saves are passed on too, as the Outcome is handed over unopened.
std::unique_ptr<LocalScorekeeper> ApplicationParts::makeLocalScorekeeper(LocalScoring& scoring) {
    return std::make_unique<LocalScorekeeper>(
        [&scoring](const Outcome<LocalSavedGame>& saved) { scoring.takeSavedGame(saved); });
}

// Device approvals and organization approvals are each kept in their own part of the keyring.
QuelvoScoringCoordinator::Dependencies ApplicationParts::scoringDependencies(Executor& main) {
    QuelvoScoringCoordinator::Dependencies dependencies =
        QuelvoScoringCoordinator::standardDependencies(scoringTransport_, main, *relayCredentials_,
                                                       *wallClock_);
    // A bare pointer with no share in ownership: the coordinator built from these dependencies
    // must not outlive this object.
    dependencies.organizationStorage = organizationStorage_.get();
    return dependencies;
}

std::unique_ptr<NearbyCameras> ApplicationParts::searchNearbyCameras() const {
    return std::make_unique<NearbyCameras>(model_->main());
}

// Uses the same shared registry that pairedCameras_ was built on and that the engine's capture
// platform draws from, which is how a camera paired here can reach the engine.
std::unique_ptr<NearbyCameraPairing> ApplicationParts::pairNearbyCamera() const {
    return std::make_unique<NearbyCameraPairing>(
        model_->main(), model_->inputs(), LocalCameraRegistry::shared(), cameraPairing_->connect());
}

// The model goes first, after the scorekeeper that hands it saved games: it holds the engine and
// the folders of this object.
ApplicationParts::~ApplicationParts() {
    localScorekeeper_.reset();
    // Drops only this object's share. Whoever copied the pointer from model() must have let go
    // already, or the model lives on past the members it refers to.
    model_.reset();
    // The capture layers, queues and encoders below are the engine's until its state is gone.
    QuelvoEngine::release(engine_);
}

// Called from publisher_'s default member initializer, before the constructor's body, so it may
// touch only members declared above publisher_.
std::shared_ptr<ProgramPublisher> ApplicationParts::makePublisher() {
    // Its run takes the engine's packets from a mailbox of three: ahead of ordinary work.
    publishQueue_.runAheadOfOrdinaryWork();
    return std::make_shared<ProgramPublisher>(ProgramPublisher::Dependencies{
        publishQueue_, hostClock_, videoEncoders_, audioEncoders_, {}});
}

// Static and without state, so makeEngine() can hand it to the engine as a plain function, and the
// replay preview gets players made the same way.
std::shared_ptr<ReplayPlayback> ApplicationParts::makeReplayPlayer() {
    return std::make_shared<ReplayPlayer>();
}

std::shared_ptr<QuelvoEngine> ApplicationParts::makeEngine() {
    // Also filled by position. Both highlight factories, the one inside ClipPlayer's and the one
    // on its own, are given the same decoding queue, so their work shares it.
    EngineAssembly parts{CapturePlatform{video_, audio_, pairedCameras_},
                         publisher_,
                         std::make_unique<ReplayBuffer>(),
                         &ApplicationParts::makeReplayPlayer,
                         std::make_shared<ReplayImporter>(),
                         ClipPlayer::factory(HighlightClipPlayer::factory(highlightDecoding_)),
                         std::make_shared<BroadcastClipImporter>(),
                         HighlightClipPlayer::factory(highlightDecoding_)};
    return EngineAssembly::make(std::move(parts));
}

}  // namespace quelvo
