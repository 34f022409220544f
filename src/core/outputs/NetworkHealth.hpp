#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/rtmp/NetworkMonitor.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The latest measurement of one connection and its congestion policy, shared by the monitor's
// hook and the publisher's send loop; also says when the connection is beyond saving.
class NetworkHealth {
  public:
    static constexpr std::int64_t backlogLimitBytes = 4'000'000;
    static constexpr double noProgressSeconds = 8.0;
    static constexpr double persistentBacklogHold = 3.0;

    struct Snapshot {
        std::int64_t kbps = 0;
        std::int64_t queue = 0;
        std::optional<std::string> reason;
        std::int64_t bitrate = 0;
    };

    NetworkHealth(const MonotonicClock& clock, std::int64_t startingBitrate);

    // The new video bit rate, if this measurement changes it.
    std::optional<std::int64_t> update(const NetworkMeasurement& measurement, bool insufficient);
    Snapshot snapshot() const;
    // The stream is published: the policy's timers start again, the rate and counters stay.
    void restart();
    void markBitrateUpdateFailed();

  private:
    double now() const { return toSeconds(clock_.now()); }

    const MonotonicClock& clock_;
    mutable std::mutex lock_;
    std::int64_t kbps_ = 0;
    std::int64_t queue_ = 0;
    PublishCongestionPolicy policy_;
    bool bitrateUpdateFailed_ = false;
};

}  // namespace quelvo
