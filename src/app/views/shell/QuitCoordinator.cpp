/*
 * Sorts each quit request into one of four replies and carries out the one chosen. The stop is a
 * chain on the main executor: the engine stops, the health history is flushed, then the quit hook
 * runs. Two flags, one for an open alert and one for a stop in progress, keep repeated requests
 * from starting either twice.
 */
#include "views/shell/QuitCoordinator.hpp"

#include "engine/EngineControl.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/HealthAttribution.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModel.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/UpdateSafety.hpp"
#include "platform/Task.hpp"

namespace quelvo {

namespace {

// Counts an output that is still starting as live, although its publisher may yet report idle.
bool outputLive(const OutputControl& output) {
    return output.publisherStatus()->state != "idle" || output.outputStarting().get();
}

bool anythingUnderWay(const QuelvoModel& model) {
    const EngineStatus& status = model.program().status().get();
    const BroadcastHealthHistory& history = model.healthHistory();
    return status.running || status.recording || status.finalizing || outputLive(model.output()) ||
           history.active().get() || history.saving().get() ||
           model.health().reportsPendingWrites() > 0;
}

}  // namespace

QuitCoordinator::QuitCoordinator(Executor& main, Hooks hooks)
    : main_(main), hooks_(std::move(hooks)) {}

// Both are kept as weak pointers, so the caller's reference to the engine is dropped on return and
// each later use has to lock first.
void QuitCoordinator::attach(std::weak_ptr<QuelvoModel> model,
                             std::shared_ptr<EngineControl> engine) {
    model_ = std::move(model);
    engine_ = std::move(engine);
}

QuitCoordinator::Reply QuitCoordinator::request() {
    const std::shared_ptr<QuelvoModel> model = model_.lock();
    const Reply reply = decide(model.get());
    if (reply == Reply::now) hooks_.quit();
    if (reply == Reply::asking) {
        // Set before the alert is shown and cleared by its answer. The hook must therefore answer
        // however the alert closes, or later requests would go on getting cancel while work is
        // under way.
        asking_ = true;
        hooks_.confirm(alert(model->broadcast()), [this](bool stop) {
            asking_ = false;
            if (stop) beginStop();
        });
    }
    if (reply == Reply::later && !terminating_) beginStop();
    return reply;
}

// The order of the checks matters. An active update session with unsafe work wins over everything.
// A lone recording gives later, with no question; a publisher in any state but idle gives asking.
// Once a stop has begun, a repeated request gives later until the work ends, then now.
QuitCoordinator::Reply QuitCoordinator::decide(const QuelvoModel* model) {
    // Something an update must not cut short is under way.
    if (model && model->broadcast().updateSessionActive().get() && UpdateSafety::of(*model).any()) {
        return Reply::cancel;
    }
    if (!model || !anythingUnderWay(*model)) return Reply::now;
    if (terminating_) return Reply::later;
    // The alert already asks this question.
    if (asking_) return Reply::cancel;
    return outputLive(model->output()) ? Reply::asking : Reply::later;
}

QuitCoordinator::QuitAlert QuitCoordinator::alert(const BroadcastState& broadcast) {
    if (broadcast.relayTestMode()) {
        return {"Stop publishing and quit Quelvo?",
                "Relay output stops and local recording is finalized before quitting. No YouTube "
                "event was started."};
    }
    return {"Stop publishing and quit Quelvo?",
            std::string("This stops your outgoing stream. Local recording will be finalized before "
                        "quitting. Confirm the event's status in ") +
                (broadcast.isNFHS() ? "NFHS Console" : "YouTube Studio") + "."};
}

void QuitCoordinator::beginStop() {
    // Set before the hook runs, so a request made from inside it does not begin a second stop.
    terminating_ = true;
    hooks_.stopping();
    // The engine's answer resumes on the main thread, where the health history is closed and
    // flushed; the final answer waits for it, however long the disk takes. The waiting task holds
    // no model: the model owns the engine, and an engine that never answered would keep both
    // alive.
    const std::shared_ptr<EngineControl> engine = engine_.lock();
    if (!engine) return flushHealthThenQuit();
    // The outcome is ignored: a stop that fails still goes on to the flush and the quit.
    spawn(main_, engine->stop(), [this](Outcome<void>) { flushHealthThenQuit(); });
}

void QuitCoordinator::flushHealthThenQuit() {
    const std::shared_ptr<QuelvoModel> model = model_.lock();
    // With the model gone there is no history left to flush.
    if (!model) return hooks_.quit();
    spawn(main_, model->diagnostics().flushHealthForQuit(),
          [this](Outcome<void>) { hooks_.quit(); });
}

}  // namespace quelvo
