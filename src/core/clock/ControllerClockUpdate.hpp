#pragma once

#include <optional>
#include <string>

#include "base/Uuid.hpp"

namespace quelvo {

// What the controller clock input reports to its owner: the clock while it is fresh, a one-line
// status and, while a source is chosen but shows no clock, the warning.
struct ControllerClockUpdate {
    static constexpr const char* unavailableWarning =
        "Controller clock unavailable. The clock is hidden; Zorvanta scores are unchanged.";

    // The selection the update belongs to.
    Uuid session;
    std::optional<std::string> text;
    std::string status;
    std::optional<std::string> warning;
    // Uptime of the last valid clock, kept while it is stale.
    std::optional<double> receivedUptime;

    bool operator==(const ControllerClockUpdate&) const = default;
};

}  // namespace quelvo
