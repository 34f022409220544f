#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Uuid.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "diagnostics/ScoreUpdateDiagnostics.hpp"
#include "health/QuelvoHealthOperations.hpp"

namespace quelvo {

// What the app model holds that a health operations snapshot reads; uptimes in seconds since
// the computer started.
struct HealthOperationsSnapshot {
    static constexpr std::int64_t readDelayedFromMS = 20'001;
    static constexpr std::int64_t successDelayedFromMS = 30'001;
    static constexpr std::int64_t queueUsableUpToMS = 90'000;
    static constexpr std::int64_t clockFreshBelowMS = 3'001;
    // The controller clock path of the simulated clock.
    static constexpr const char* simulatorClockPath = "quelvo-diagnostic-clock";

    bool running = false;
    bool recording = false;
    bool finalizing = false;
    std::int64_t targetVideoBitrate = 0;
    std::optional<double> scoreReadStartedUptime;
    std::optional<double> scoreLastSuccessUptime;
    ScoreUpdateDiagnostics::Route scoreRoute = ScoreUpdateDiagnostics::Route::none;
    bool scoreDelayed = false;
    const ScoreQueueHealth* scoreQueueHealth = nullptr;
    std::optional<Uuid> healthReportGameID;
    std::string controllerClockPath;
    bool scoreboardDiagnosticsEnabled = false;
    std::optional<double> clockReceivedUptime;
    bool lowPowerMode = false;

    // The operations at `uptime`; an ordinary snapshot, incident number 0.
    QuelvoHealthOperations operations(double uptime) const;
};

}  // namespace quelvo
