#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The computer's low-power mode and thermal state (0 nominal, 1 fair, 2 serious, 3 critical).
//
// Low-power mode is the power profiles service's active profile "power-saver" (on the system
// bus; off where the service is missing). The thermal state is the worst over the thermal zones:
// a zone at or above its "critical" trip point is critical, at or above "hot" serious, at or above
// "passive" fair; zones without trip points and systems without zones are nominal.
struct PowerReading {
    bool lowPowerMode = false;
    int thermalState = 0;

    bool operator==(const PowerReading&) const = default;
};

// The latest reading, cached for the heartbeat, which asks several times a second: the bus and
// the files are read on a worker, never on the caller's thread, at most once per refresh period.
class PowerState {
  public:
    static constexpr Nanoseconds refreshPeriod = std::chrono::seconds(10);

    struct Sources {
        // Empty: the system bus.
        std::string busAddress;
        std::filesystem::path thermalZones = "/sys/class/thermal";
    };

    // `workers` and `clock` outlive this object.
    PowerState(WorkerPool& workers, const MonotonicClock& clock, Sources sources);
    PowerState(WorkerPool& workers, const MonotonicClock& clock)
        : PowerState(workers, clock, Sources{}) {}

    // The cached reading (nothing read yet gives 0 and false); starts a refresh when it is due.
    PowerReading current();

    // Blocking reads, for the worker.
    static bool readLowPowerMode(const std::string& busAddress);
    static int readThermalState(const std::filesystem::path& thermalZones);

  private:
    struct Shared {
        std::atomic<bool> lowPowerMode{false};
        std::atomic<int> thermalState{0};
        std::atomic<bool> reading{false};
    };

    WorkerPool& workers_;
    const MonotonicClock& clock_;
    Sources sources_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::optional<Nanoseconds> lastRefresh_;
};

}  // namespace quelvo
