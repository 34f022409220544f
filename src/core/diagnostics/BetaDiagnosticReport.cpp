/*
 * Turns a diagnostic report into JSON and saves it: json() builds the document, data() renders it
 * as indented text, and write() passes that text to an atomic file write.
 */
#include "diagnostics/BetaDiagnosticReport.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"
#include "health/HealthJson.hpp"
#include "platform/AtomicFile.hpp"

namespace quelvo {

// Shifting by 30 divides by 1073741824 and rounds down: 17179869184 bytes give 16, and 8500000000
// give 7.
std::int64_t BetaDiagnosticReport::memoryGigabytes(std::uint64_t bytes) {
    return static_cast<std::int64_t>(bytes >> 30);
}

// The match is exact, so a missing channel, an empty one or "Beta" all count as stable.
std::string BetaDiagnosticReport::channelOf(const std::optional<std::string>& releaseChannel) {
    return releaseChannel == "beta" ? "beta" : "stable";
}

nlohmann::json BetaDiagnosticReport::json() const {
    nlohmann::json json;
    json["schema"] = schema;
    json["createdAt"] = healthjson::date(createdAt);
    json["version"] = healthjson::text(version);
    json["build"] = healthjson::text(build);
    json["operatingSystem"] = healthjson::text(operatingSystem);
    json["architecture"] = healthjson::text(architecture);
    json["memoryGB"] = memoryGB;
    json["cameraPermission"] = cameraPermission;
    json["microphonePermission"] = microphonePermission;
    // An unknown value leaves the key out instead of writing null.
    if (freeRecordingDiskGB) json["freeRecordingDiskGB"] = *freeRecordingDiskGB;
    json["channel"] = channel;
    nlohmann::json list = nlohmann::json::array();
    // The sorted form re-orders every nested object by its keys.
    for (const DiagnosticSample& sample : samples) list.push_back(nlohmann::json(toJson(sample)));
    json["samples"] = std::move(list);
    return json;
}

std::string BetaDiagnosticReport::data() const {
    return writeJson(json(), JsonStyle{.pretty = true});
}

void BetaDiagnosticReport::write(const std::filesystem::path& path) const {
    AtomicFile::write(path, data());
}

}  // namespace quelvo
