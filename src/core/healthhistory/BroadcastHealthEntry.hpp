#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "healthhistory/BroadcastHealthSample.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// One line of a health journal: its start with the report header, a sample or incident, or
// its closing ("recording_changed", "finished", "app_quit").
struct BroadcastHealthEntry {
    std::int64_t schema = 1;
    std::string kind;
    WallTime time;
    std::optional<BetaDiagnosticReport> metadata;
    std::optional<BroadcastHealthSample> sample;
    std::optional<std::int64_t> freeDiskBytes;
    std::optional<std::int64_t> omittedSamples;

    static BroadcastHealthEntry start(WallTime time, BetaDiagnosticReport metadata);
    // "incident" for a sample that carries a problem report's number, else "sample".
    static BroadcastHealthEntry sampled(BroadcastHealthSample sample,
                                        std::optional<std::int64_t> freeDiskBytes,
                                        std::int64_t omitted);
    static BroadcastHealthEntry closing(std::string kind, WallTime time, std::int64_t omitted);

    // Compact JSON with sorted keys and one line feed at the end, the only one in it.
    std::string line() const;
};

}  // namespace quelvo
