/*
 * Reads the published flags and states of the model's parts once and folds them into plain
 * booleans. The result keeps no link to the model, so each decision needs a new call of of();
 * any() then tells whether at least one of them holds.
 */
#include "model/UpdateSafety.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/ReplayControls.hpp"
#include "model/WebPregameSource.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo {

namespace {

bool replayUnderWay(const QuelvoModel& model) {
    const ReplayStatus& replay = model.program().status()->replay;
    return model.replays().replayImportRequested().get() || replay.importing || replay.preparing ||
           replay.playing || replay.capturing || replay.saving;
}

// Clip imports still listed and health reports not yet written count too: one pending write is
// enough.
bool operationsUnderWay(const QuelvoModel& model) {
    return model.program().busy().get() || model.loading().gameLoading().get() ||
           model.checks().checksRunning().get() || model.youtube().youtubeBusy().get() ||
           model.content().highlightLoading().get() || model.healthHistory().saving().get() ||
           model.pregame().loading().get() || !model.clips().clipImports()->empty() ||
           model.health().reportsPendingWrites() > 0;
}

}  // namespace

UpdateSafety UpdateSafety::of(const QuelvoModel& model) {
    const OutputControl& output = model.output();
    const EngineStatus& status = model.program().status().get();
    // The values fill the fields by position and are all bool, so swapping two here or in the
    // struct would still compile and mislabel them. Publishing also holds while the publisher is
    // "idle" but an output is starting.
    return {status.running,
            output.publisherStatus()->state != "idle" || output.outputStarting().get(),
            status.recording,
            status.finalizing,
            operationsUnderWay(model),
            replayUnderWay(model),
            model.window().setupOpen().get()};
}

bool UpdateSafety::any() const {
    return programRunning || publishing || recording || finalizing || operationsPending ||
           replayBusy || setupOpen;
}

}  // namespace quelvo
