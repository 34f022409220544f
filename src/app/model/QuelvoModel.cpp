/*
 * Builds the application's model around one Parts object and wires the parts to the engine, the
 * publisher, the waiting screen and device changes. Creation has two steps: the constructor only
 * binds references into the parts, then start connects the callbacks once a shared pointer owns
 * the model. Callbacks given to the outside hold the model weakly, so they do nothing after it is
 * gone. Destruction first cuts the sources of new work and asks running tasks to stop, while the
 * parts still exist.
 */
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
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before start runs, because weak_from_this yields an empty pointer until then and the
    // callbacks would never find the model.
    std::shared_ptr<QuelvoModel> model(new QuelvoModel(std::move(dependencies)));
    model->start();
    return model;
}

// The dependencies are moved into the parts first, and each reference is then bound to what the
// parts hold. This relies on parts_ being declared before the references, since members are
// initialised in declaration order.
QuelvoModel::QuelvoModel(Dependencies dependencies)
    : parts_(std::make_unique<Parts>(std::move(dependencies))),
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
      checklist_(parts_->checklist),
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
      relay_(parts_->relay),
      reset_(parts_->reset) {}

// The body runs before any member is destroyed, so the parts are still whole when their tasks are
// asked to stop. Weak pointers to the model no longer lock by this point, so a callback that still
// fires finds nothing.
QuelvoModel::~QuelvoModel() {
    deviceWatch_.reset();
    healthSampleTimer_.cancel();
    deps_.pregame->onIssue = nullptr;
    parts_->tasks.request_stop();
}

// Each call makes an independent callback for the engine, the publisher or the timer. A strong
// capture would let those holders keep the model alive.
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
        // The change itself is ignored, as any change leads to a full refresh. The callback only
        // posts, and the model is locked inside the posted task, so it is neither used nor kept
        // alive outside the main executor.
        deviceWatch_ =
            deps_.deviceNotifications->watch([weak = weak_from_this(), &main](const DeviceChange&) {
                main.post([weak] {
                    if (auto model = weak.lock()) model->inputs_.refreshDevices();
                });
            });
    }
    deps_.engine->setScoreboardPlacement(content_.scoreboardPlacement());
    // A plain this is enough for these two connections, because the signals belong to parts that
    // the model owns.
    content_.scoreRefreshRequested.connect([this] { scores_.requestScoreRefresh(); });
    output_.sendingStopped.connect([this] { relay_.sendingStopped(); });
    // Without discovery there is neither a first device listing nor periodic sampling, though the
    // samplers given to the engine and publisher above remain.
    if (deps_.discoverDevices) {
        inputs_.refreshDevices();
        // The first timed sample is due one full period after start, not immediately.
        healthSampleTimer_ = main.repeat(
            main.clock().now() + QuelvoModelDiagnostics::healthSamplePeriod,
            QuelvoModelDiagnostics::healthSamplePeriod, Nanoseconds(0), sampleWhileAlive());
    }
    recordings_.refreshRecordings();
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

// Dereferenced without a check, as in start and the destructor, so the dependencies must bring a
// pregame source. The same holds for the wall clock and the defaults below.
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

}  // namespace quelvo
