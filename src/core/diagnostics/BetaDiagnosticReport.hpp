#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticSample.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The support report the operator saves: application, machine, permissions, free recording
// space and the recent diagnostic samples. It holds no recordings, names or credentials.
struct BetaDiagnosticReport {
    static constexpr const char* fileName = "Zorvanta-Quelvo-Diagnostics.json";
    static constexpr const char* savedNotice =
        "Diagnostics saved. Review the file before sharing it with support.";
    static constexpr const char* failedNotice =
        "Could not save diagnostics. Choose another folder and try again.";

    std::int64_t schema = 1;
    WallTime createdAt;
    std::string version = "development";
    std::string build = "development";
    std::string operatingSystem;
    std::string architecture;
    std::int64_t memoryGB = 0;
    std::string cameraPermission = "unknown";
    std::string microphonePermission = "unknown";
    std::optional<std::int64_t> freeRecordingDiskGB;
    std::string channel = "stable";
    std::vector<DiagnosticSample> samples;

    // Whole gigabytes of 2^30 bytes.
    static std::int64_t memoryGigabytes(std::uint64_t bytes);
    // "beta" for exactly "beta", "stable" for anything else or nothing.
    static std::string channelOf(const std::optional<std::string>& releaseChannel);

    // Keys sorted at every depth, dates in whole seconds.
    nlohmann::json json() const;
    // UTF-8, indented, keys sorted at every depth, dates in whole seconds.
    std::string data() const;
    // Replaces the file at `path` whole through a temporary beside it, or leaves it as it was.
    // Throws FileError.
    void write(const std::filesystem::path& path) const;
};

}  // namespace quelvo
