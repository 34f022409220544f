#include "model/UpdateSafety.hpp"

namespace quelvo {

namespace {

bool replayUnderWay(const ReplayStatus& replay) {
    return replay.importing || replay.preparing || replay.playing || replay.capturing ||
           replay.saving;
}

bool operationsUnderWay(const BroadcastState& broadcast) {
    return broadcast.busy.get() || broadcast.gameLoading.get() || broadcast.checksRunning.get() ||
           broadcast.youtubeBusy.get() || broadcast.healthHistorySaving.get();
}

}  // namespace

UpdateSafety UpdateSafety::of(const QuelvoModel& model) {
    const BroadcastState& broadcast = model.broadcast();
    const EngineStatus& status = broadcast.status.get();
    return {status.running,
            broadcast.publisherStatus->state != "idle" || broadcast.outputStarting.get(),
            status.recording,
            status.finalizing,
            operationsUnderWay(broadcast),
            replayUnderWay(status.replay),
            broadcast.showBroadcastSettings.get()};
}

bool UpdateSafety::any() const {
    return programRunning || publishing || recording || finalizing || operationsPending ||
           replayBusy || setupOpen;
}

}  // namespace quelvo
