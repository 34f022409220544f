#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "health/QuelvoHealthOperations.hpp"
#include "health/QuelvoHealthPolicy.hpp"

namespace quelvo {

// One health sample of a report.
struct QuelvoHealthPoint {
    SystemTime at;
    double elapsed = 0;
    double recordingSeconds = 0;
    std::string publishing = "idle";
    std::int64_t kbps = 0;
    std::int64_t queueBytes = 0;
    std::int64_t droppedVideo = 0;
    std::int64_t droppedAudio = 0;
    std::int64_t skippedOutput = 0;
    std::int64_t recoveredTicks = 0;
    std::int64_t thermal = 0;
    std::optional<std::int64_t> freeDiskBytes;
    bool cameraIssue = false;
    bool audioIssue = false;
    bool mediaError = false;
    std::optional<QuelvoHealthOperations> operations;

    explicit QuelvoHealthPoint(SystemTime at = {}) : at(at) {}

    // Carries the operations of a problem report.
    bool isIncident() const { return operations && operations->incidentSequence >= 1; }
};

// One upload of the school health report. Schema 2 when any point carries operations.
struct QuelvoHealthReport {
    std::int64_t schema = 1;
    Uuid sessionId;
    std::optional<Uuid> gameId;
    std::int64_t sequence = 0;
    SystemTime startedAt;
    std::string state;
    std::string build;
    std::string architecture;
    std::vector<QuelvoHealthPoint> samples;

    QuelvoHealthReport() = default;
    QuelvoHealthReport(Uuid sessionId, std::optional<Uuid> gameId, std::int64_t sequence,
                       SystemTime startedAt, std::string state, std::string build,
                       std::string architecture, std::vector<QuelvoHealthPoint> samples);

    bool containsIncident() const;
    // The report as a server with `policy` takes it: unchanged when it lists schema 2, else a
    // schema-1 copy without operations, or none when an incident would be lost.
    std::optional<QuelvoHealthReport> negotiated(const QuelvoHealthPolicy& policy) const;
};

// Dates in whole seconds with "Z", upper-case UUIDs, "gameId" null without a game; numbers
// that are not finite written as 0 and texts repaired to UTF-8.
nlohmann::ordered_json toJson(const QuelvoHealthPoint& point);
nlohmann::ordered_json toJson(const QuelvoHealthReport& report);

template <>
struct JsonDecode<QuelvoHealthPoint> {
    static QuelvoHealthPoint decode(const JsonNode& node);
};

template <>
struct JsonDecode<QuelvoHealthReport> {
    static QuelvoHealthReport decode(const JsonNode& node);
};

}  // namespace quelvo
