#include "model/QuelvoModel.hpp"

#include <functional>
#include <utility>

#include "diagnostics/DiagnosticRing.hpp"
#include "engine/EngineControl.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/AdHocBroadcastStart.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastCancel.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/DeviceNotifications.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/HealthReporting.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/QuelvoModelParts.hpp"
#include "model/RecordingList.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RelayTest.hpp"
#include "model/ReplayControls.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/StorageCleanup.hpp"
#include "model/WebPregameSource.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeEventControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/PowerState.hpp"
#include "platform/UserFolders.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {
std::filesystem::path QuelvoModel::standardRecordingRoot() {
    return UserFolders::videosFolder() / "Zorvanta Quelvo";
}

std::shared_ptr<QuelvoModel> QuelvoModel::create(Dependencies dependencies) {
    std::shared_ptr<QuelvoModel> model(new QuelvoModel(std::move(dependencies)));
    model->start();
    return model;
}

QuelvoModel::QuelvoModel(Dependencies dependencies)
    : parts_(std::make_unique<Parts>(std::move(dependencies), *this)),
      deps_(parts_->deps),
      features_(parts_->features),
      relaySetup_(parts_->relaySetup),
      broadcast_(parts_->broadcast),
      notices_(parts_->notices),
      window_(parts_->window),
      program_(parts_->program),
      inputs_(parts_->inputs),
      content_(parts_->content),
      storage_(parts_->storage),
      desktop_(parts_->desktop),
      cleanup_(parts_->cleanup),
      banner_(parts_->banner),
      scores_(parts_->scores),
      loading_(parts_->loading),
      rehearsal_(parts_->rehearsal),
      youtube_(parts_->youtube),
      checks_(parts_->checks),
      output_(parts_->output),
      clips_(parts_->clips),
      replays_(parts_->replays),
      clocks_(parts_->clocks),
      recordings_(parts_->recordings),
      rehearsals_(parts_->rehearsals),
      health_(parts_->health),
      diagnostics_(parts_->diagnostics),
      freezeMarks_(parts_->freezeMarks),
      power_(parts_->power),
      healthHistory_(parts_->healthHistory),
      modelDiagnostics_(parts_->modelDiagnostics),
      localScoring_(parts_->localScoring),
      messages_(parts_->messages),
      adHocStart_(parts_->adHocStart),
      cancel_(parts_->cancel),
      relay_(parts_->relay) {}

QuelvoModel::~QuelvoModel() {
    deviceWatch_.reset();
    healthSampleTimer_.cancel();
    deps_.pregame->onIssue = nullptr;
    parts_->tasks.request_stop();
}

std::function<void()> QuelvoModel::sampleWhileAlive() {
    return [weak = weak_from_this()] {
        if (auto model = weak.lock())
            model->modelDiagnostics_.appendSample(model->wallClock().now());
    };
}

void QuelvoModel::start() {
    Executor& main = deps_.main;
    program_.listenToEngine(sampleWhileAlive());
    deps_.pregame->onIssue = [weak = weak_from_this()](const std::string& issue) {
        if (auto model = weak.lock()) model->notices_.post(NoticeSource::waitingScreen, issue);
    };
    output_.listenToPublisher(sampleWhileAlive());
    if (deps_.deviceNotifications) {
        deviceWatch_ =
            deps_.deviceNotifications->watch([weak = weak_from_this(), &main](const DeviceChange&) {
                main.post([weak] {
                    if (auto model = weak.lock()) model->inputs_.refreshDevices();
                });
            });
    }
    rehearsals_.configuredScoringRehearsal = QuelvoScoringRehearsal::read(deps_.info);
    deps_.engine->setScoreboardPlacement(content_.scoreboardPlacement());
    content_.scoreRefreshRequested.connect([this] { scores_.requestScoreRefresh(); });
    output_.sendingStopped.connect([this] { relay_.sendingStopped(); });
    if (deps_.discoverDevices) {
        inputs_.refreshDevices();
        healthSampleTimer_ = main.repeat(
            main.clock().now() + QuelvoModelDiagnostics::healthSamplePeriod,
            QuelvoModelDiagnostics::healthSamplePeriod, Nanoseconds(0), sampleWhileAlive());
    }
    recordings_.refreshRecordings();
}

void QuelvoModel::cleanup() {
    if (!canResetBroadcast()) {
        notices_.post(NoticeSource::reset,
                      "Stop output, finalize the archive, and stop the program before clearing the "
                      "session.");
        return;
    }
    clocks_.setControllerClockPath("");
    freezeMarks_.clear();
    localScoring_.stopScoringLocally();
    window_.close(Sheet::scorekeeper);
    output_.renewStartToken();

    rehearsal_.clear();
    content_.cancelWaitingRequest();
    deps_.pregame->stop();
    deps_.engine->setPregame(false, nullptr, std::nullopt);

    clips_.reset();

    content_.forgetHighlights();

    loading_.cancel();
    rehearsal_.cancel();
    banner_.resetBanner();

    broadcast_.forgetLoadedBroadcast();
    scores_.forgetGame();

    youtube_.resetYouTubeControl();

    broadcast_.forgetRelayTest();
    relay_.forget();

    broadcast_.forgetGameCode();
    checks_.withdraw();

    content_.clearScoreboard();
    content_.loadScoreboardColors(ScoreboardColors());

    output_.forgetBroadcast();
    youtube_.forgetEnd();
    program_.forgetArchive();
    inputs_.setPipVisibility(false);

    checks_.reset(PreflightChecks::checksPending);

    scores_.setScoreStatus("No game loaded");
    loading_.clearBrandingStatus();
    notices_.clearBroadcastNotices();

    messages_.clearOperatorMessageRetention();

    deps_.engine->setRecordingGame(std::nullopt);
}

Executor& QuelvoModel::main() const {
    return deps_.main;
}

const InfoDictionary& QuelvoModel::info() const {
    return deps_.info;
}

const GameLoaders& QuelvoModel::loaders() const {
    return deps_.loaders;
}

WebPregameSource& QuelvoModel::pregame() {
    return *deps_.pregame;
}

const WebPregameSource& QuelvoModel::pregame() const {
    return *deps_.pregame;
}

const WallClock& QuelvoModel::wallClock() const {
    return *deps_.wallClock;
}

DefaultsStore& QuelvoModel::defaults() {
    return *deps_.defaults;
}

// A loaded game-code or organization game has a scorekeeper page; so have a rehearsal and a
// locally scored game.
bool QuelvoModel::canShowScorekeeper() const {
    return features().embeddedScoring &&
           (broadcast_.gameSession()->has_value() || broadcast_.scoringRehearsalSelected().get() ||
            localScoring_.localScoringGameID()->has_value());
}

bool QuelvoModel::canResetBroadcast() const {
    return !program_.status()->running && !checks_.assignmentLocked() && !program_.busy().get();
}

void QuelvoModel::confirmReadiness(bool manualEnding) {
    if (!checks_.checksPassed().get() || !inputs_.inputsReady() || checks_.checklistBusy()) return;
    if (youtube_.needsSchoolEndingChoice() && !manualEnding) return;
    youtube_.chooseEnding(manualEnding);
    checks_.confirm();
}

BroadcastChecklistSnapshot QuelvoModel::checklistSnapshot() const {
    BroadcastChecklistSnapshot s = BroadcastChecklist::of(youtube_, checks_, program_, output_);
    s.unappliedInputs = inputs_.inputApplication().unapplied();
    s.nextAction = nextAction();
    return s;
}

QuelvoModel::NextAction QuelvoModel::nextAction() const {
    const BroadcastState& b = broadcast_;
    const OutputControl& output = output_;
    const EngineStatus& status = program_.status().get();
    if (checks_.checklistBusy()) return NextAction::reviewSettings;
    if (!b.hasLoadedSession()) return NextAction::newBroadcast;
    const auto& youtube = youtube_.youtubeState().get();
    const auto finish = [&] {
        return status.running || status.recording ? NextAction::saveAndFinish
                                                  : NextAction::reviewFiles;
    };
    if (output.publisherStatus()->active()) {
        const bool live = youtube && youtube->approved && youtube->is("live");
        if (youtube_.usesVerifiedYouTubeLifecycle() && !live) {
            return youtube_.canStartYouTube() ? NextAction::startYouTube
                                              : NextAction::reviewSettings;
        }
        return output.returnConfirmed().get() ? NextAction::reviewSettings : NextAction::openViewer;
    }
    if (output.broadcastWasStarted().get()) {
        if (youtube_.youtubeEndConfirmed().get()) return finish();
        if (b.isLocalOnly() || youtube_.youtubeEventComplete()) return NextAction::finishBroadcast;
    }
    if (!b.isLocalOnly()) {
        if (!status.running) return NextAction::startProgram;
        if (!inputs_.inputsReady()) return NextAction::selectInputs;
        if (!checks_.checksPassed().get()) return NextAction::runChecks;
        if (!program_.archiveWasStarted().get() && !status.recording)
            return NextAction::startRecording;
        if (!checks_.preflightConfirmed().get() || youtube_.needsSchoolEndingChoice()) {
            return NextAction::confirmReadiness;
        }
        if (youtube_.supportsYouTubeControl() && !youtube_.schoolYouTubeEndControl() &&
            !(youtube && youtube->approved)) {
            return NextAction::connectYouTube;
        }
        return checks_.publishBlocker() ? NextAction::reviewSettings : NextAction::startSending;
    }
    if (status.recording || program_.archiveWasStarted().get()) return finish();
    return status.running ? NextAction::startRecording : NextAction::startProgram;
}

}  // namespace quelvo
