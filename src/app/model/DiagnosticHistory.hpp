#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "engine/EngineStatus.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// One look at the program's health: engine, publisher and inputs. No destination or key.
struct DiagnosticSample {
    WallTime at;
    bool running = false;
    bool recording = false;
    bool finalizing = false;
    bool cameraHealthy = false;
    bool audioHealthy = false;
    std::int64_t droppedFrames = 0;
    std::int64_t droppedAudioBuffers = 0;
    std::string publisherState;
    std::int64_t publisherKbps = 0;

    static DiagnosticSample of(WallTime at, const EngineStatus& engine,
                               const PublisherStatus& publisher);
};

// The most recent diagnostic samples in memory, at most one per five seconds.
class DiagnosticHistory {
  public:
    static constexpr std::size_t capacity = 120;
    static constexpr Nanoseconds gap = std::chrono::seconds(5);

    // Whether a sample at `uptime`, on a monotonic clock, comes five seconds or more after the
    // last one.
    bool due(Nanoseconds uptime) const { return !lastUptime_ || uptime - *lastUptime_ >= gap; }
    // Keeps the sample, when due; the oldest beyond the capacity go.
    void append(DiagnosticSample sample, Nanoseconds uptime);

    const std::deque<DiagnosticSample>& samples() const { return samples_; }

  private:
    std::deque<DiagnosticSample> samples_;
    std::optional<Nanoseconds> lastUptime_;
};

}  // namespace quelvo
