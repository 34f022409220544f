/*
 * Turns each measurement of a connection's output queue into a decision to lower, raise or keep
 * the video bit rate. Trouble is judged first, so a bad measurement ends a healthy stretch even
 * when no reduction follows. The backlog depends on the current rate: the same bytes count as more
 * seconds after a step down.
 */
#include "outputs/PublishCongestionPolicy.hpp"

#include <algorithm>

namespace quelvo {

PublishCongestionPolicy PublishCongestionPolicy::startingAt(std::int64_t bitrate, double now) {
    PublishCongestionPolicy policy;
    policy.videoBitrate = bitrate;
    policy.lastProgress = now;
    return policy;
}

double PublishCongestionPolicy::backlogSeconds(std::int64_t queueBytes) const {
    // At 1,200,000 video plus 128,000 audio bits per second, 166,000 queued bytes are exactly 1
    // second, which observe does not yet treat as trouble.
    return double(std::max<std::int64_t>(queueBytes, 0)) * 8.0 /
           double(videoBitrate + audioBitrate);
}

std::optional<std::int64_t> PublishCongestionPolicy::observe(double now,
                                                             std::int64_t bytesPerSecond,
                                                             std::int64_t queueBytes,
                                                             bool insufficient) {
    if (bytesPerSecond > 0) lastProgress = now;
    const double backlog = backlogSeconds(queueBytes);
    if (backlog > persistentBacklogSeconds) {
        if (!backlogSince) backlogSince = now;
    } else {
        backlogSince.reset();
    }

    if (insufficient || backlog > 1.0) {
        healthySince.reset();
        if (now - lastReduction < reductionSpacing) return std::nullopt;
        // The largest rung below the current rate, which may lie off the ladder.
        const auto lower = std::find_if(rates.rbegin(), rates.rend(),
                                        [&](std::int64_t rate) { return rate < videoBitrate; });
        if (lower == rates.rend()) return std::nullopt;
        videoBitrate = *lower;
        lastReduction = now;
        return videoBitrate;
    }
    // A queue from 32,000 bytes up to one second of media holds the rate but restarts the healthy
    // stretch, as does a measurement with nothing sent.
    if (queueBytes >= healthyQueueBytes || bytesPerSecond <= 0) {
        healthySince.reset();
        return std::nullopt;
    }
    if (!healthySince) healthySince = now;
    if (now - *healthySince < healthyStepUp) return std::nullopt;
    const auto higher = std::find_if(rates.begin(), rates.end(),
                                     [&](std::int64_t rate) { return rate > videoBitrate; });
    if (higher == rates.end()) return std::nullopt;
    videoBitrate = *higher;
    // Without this restart the next healthy measurement would climb another rung at once.
    healthySince = now;
    return videoBitrate;
}

}  // namespace quelvo
