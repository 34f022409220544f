/*
 * Turns the app model's raw state into a health operations record for one moment. `operations`
 * first converts uptimes into ages, then derives the read state, queue counts and clock state from
 * those ages, so the order of its steps matters.
 */
#include "diagnostics/HealthOperationsSnapshot.hpp"

#include <algorithm>

namespace quelvo {

namespace {

using Operations = QuelvoHealthOperations;

// Expects both score ages to be filled in already. The first match wins: without a route the state
// is unavailable, even when `scoreDelayed` is set.
Operations::ScoreReadState readState(const HealthOperationsSnapshot& state,
                                     const Operations& operations) {
    using S = HealthOperationsSnapshot;
    if (state.scoreRoute == ScoreUpdateDiagnostics::Route::none) {
        return Operations::ScoreReadState::unavailable;
    }
    // The limits are inclusive: a read age of 20'000 ms still counts as reading, 20'001 as
    // delayed.
    if (state.scoreDelayed ||
        (operations.scoreReadAgeMS && *operations.scoreReadAgeMS >= S::readDelayedFromMS) ||
        (operations.scoreLastSuccessAgeMS &&
         *operations.scoreLastSuccessAgeMS >= S::successDelayedFromMS)) {
        return Operations::ScoreReadState::delayed;
    }
    return operations.scoreReadAgeMS ? Operations::ScoreReadState::reading
                                     : Operations::ScoreReadState::idle;
}

// Leaves the queue fields untouched when there is no queue, it has no game, or its game is not the
// reported one.
void fillQueue(const HealthOperationsSnapshot& state, double uptime, Operations& operations) {
    const ScoreQueueHealth* queue = state.scoreQueueHealth;
    if (!queue || !queue->gameID() || queue->gameID() != state.healthReportGameID) return;
    operations.scoreQueueObservedAgeMS = Operations::ageMS(queue->observedUptime(), uptime);
    // An observation older than 90'000 ms still reports its age, but its counts stay absent.
    if (operations.scoreQueueObservedAgeMS &&
        *operations.scoreQueueObservedAgeMS <= HealthOperationsSnapshot::queueUsableUpToMS) {
        operations.scoreQueuePending = queue->pending();
        operations.scoreQueueFailed = queue->failed();
    }
}

}  // namespace

QuelvoHealthOperations HealthOperationsSnapshot::operations(double uptime) const {
    Operations operations;
    operations.programRunning = running;
    operations.recording = recording;
    operations.finalizing = finalizing;
    operations.scoreReadAgeMS = Operations::ageMS(scoreReadStartedUptime, uptime);
    operations.scoreLastSuccessAgeMS = Operations::ageMS(scoreLastSuccessUptime, uptime);
    // Reads the two ages set just above, so it must come after them.
    operations.scoreReadState = readState(*this, operations);
    fillQueue(*this, uptime, operations);
    const bool clockChosen = !controllerClockPath.empty();
    // The simulator path counts as simulator only while scoreboard diagnostics are enabled;
    // otherwise it is reported as usb.
    operations.clockSource =
        !clockChosen ? Operations::ClockSource::off
        : scoreboardDiagnosticsEnabled && controllerClockPath == simulatorClockPath
            ? Operations::ClockSource::simulator
            : Operations::ClockSource::usb;
    operations.clockAgeMS = Operations::ageMS(clockReceivedUptime, uptime);
    // A chosen clock with no age is waiting; 3'000 ms is fresh and 3'001 stale.
    operations.clockState = !clockChosen             ? Operations::ClockState::off
                            : !operations.clockAgeMS ? Operations::ClockState::waiting
                            : *operations.clockAgeMS < clockFreshBelowMS
                                ? Operations::ClockState::fresh
                                : Operations::ClockState::stale;
    operations.targetVideoBitrate = std::max<std::int64_t>(targetVideoBitrate, 0);
    operations.lowPowerMode = lowPowerMode;
    return operations;
}

}  // namespace quelvo
