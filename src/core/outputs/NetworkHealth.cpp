/*
 * Keeps the last measurement beside the congestion policy under one lock, so that a snapshot never
 * mixes two measurements. Updates feed the policy; snapshots read its timers and give a reason
 * once the connection should end.
 */
#include "outputs/NetworkHealth.hpp"

#include <limits>

namespace quelvo {

// `now()` reads `clock_`, so `clock_` must stay declared before `policy_`.
NetworkHealth::NetworkHealth(const MonotonicClock& clock, std::int64_t startingBitrate)
    : clock_(clock), policy_(PublishCongestionPolicy::startingAt(startingBitrate, now())) {}

std::optional<std::int64_t> NetworkHealth::update(const NetworkMeasurement& measurement,
                                                  bool insufficient) {
    std::lock_guard guard(lock_);
    // Bytes to kilobits: 500,000 bytes a second gives 4,000.
    kbps_ = measurement.bytesSentPerSecond * 8 / 1000;
    queue_ = measurement.queuedBytes;
    return policy_.observe(now(), measurement.bytesSentPerSecond, queue_, insufficient);
}

NetworkHealth::Snapshot NetworkHealth::snapshot() const {
    std::lock_guard guard(lock_);
    Snapshot snapshot{kbps_, queue_, std::nullopt, policy_.videoBitrate};
    const double time = now();
    // The first match wins, and a failed encoder update stays set for this object's life. A queue
    // of exactly 4,000,000 bytes still passes, while a backlog held exactly 3 seconds does not.
    if (bitrateUpdateFailed_) {
        snapshot.reason = "encoder_bitrate_update_failed";
    } else if (queue_ > backlogLimitBytes) {
        snapshot.reason = "network_backlog_limit";
    } else if (time - policy_.lastProgress > noProgressSeconds) {
        snapshot.reason = "network_no_progress";
    } else if (policy_.backlogSince && time - *policy_.backlogSince >= persistentBacklogHold) {
        snapshot.reason = "network_backlog_persistent";
    }
    return snapshot;
}

void NetworkHealth::restart() {
    std::lock_guard guard(lock_);
    policy_.lastReduction = -std::numeric_limits<double>::infinity();
    policy_.healthySince.reset();
    policy_.backlogSince.reset();
    policy_.lastProgress = now();
}

void NetworkHealth::markBitrateUpdateFailed() {
    std::lock_guard guard(lock_);
    bitrateUpdateFailed_ = true;
}

}  // namespace quelvo
