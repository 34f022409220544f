/*
 * Builds health reports, fits them to the schemas a server accepts, and converts reports and their
 * points to and from JSON. The schema number follows from the samples when a report is constructed
 * with them, is lowered by negotiated() for a server without schema 2, and is taken from the data
 * when a report is decoded. Operations inside a point use their own conversion in both directions.
 */
#include "health/QuelvoHealthReport.hpp"

#include <algorithm>
#include <utility>

#include "health/HealthJson.hpp"

namespace quelvo {

QuelvoHealthReport::QuelvoHealthReport(Uuid sessionId, std::optional<Uuid> gameId,
                                       std::int64_t sequence, SystemTime startedAt,
                                       std::string state, std::string build,
                                       std::string architecture,
                                       std::vector<QuelvoHealthPoint> samples)
    : sessionId(sessionId),
      gameId(gameId),
      sequence(sequence),
      startedAt(startedAt),
      state(std::move(state)),
      build(std::move(build)),
      architecture(std::move(architecture)),
      samples(std::move(samples)) {
    // `this->` is needed: the parameter of the same name has already been moved from. Presence of
    // operations is enough, whatever their incident number, so one such point among many gives
    // schema 2, and an empty list gives schema 1.
    const bool operations = std::any_of(this->samples.begin(), this->samples.end(),
                                        [](const auto& point) { return point.operations; });
    schema = operations ? 2 : 1;
}

bool QuelvoHealthReport::containsIncident() const {
    return std::any_of(samples.begin(), samples.end(),
                       [](const auto& point) { return point.isIncident(); });
}

// The order of the checks matters. A server listing schemas 1 and 2 gets the report as it is,
// incidents included. One listing only 1, or giving no list, gets a reduced copy, but not when a
// point has an incident number of 1 or more: removing the operations would drop that incident
// silently, so the caller gets nothing instead.
std::optional<QuelvoHealthReport> QuelvoHealthReport::negotiated(
    const QuelvoHealthPolicy& policy) const {
    const auto& schemas = policy.supportedSchemas;
    if (schemas && std::find(schemas->begin(), schemas->end(), 2) != schemas->end()) return *this;
    if (containsIncident()) return std::nullopt;
    QuelvoHealthReport copy = *this;
    copy.schema = 1;
    // The schema and the operations change together, since a schema-1 report carries no
    // operations.
    for (QuelvoHealthPoint& point : copy.samples) point.operations.reset();
    return copy;
}

// Only the free disk space and the operations may be missing from the output; the other keys are
// written for every point. Integers and booleans need no repair, unlike the doubles and the text.
nlohmann::ordered_json toJson(const QuelvoHealthPoint& point) {
    nlohmann::ordered_json json;
    json["at"] = healthjson::date(point.at);
    json["elapsed"] = healthjson::finite(point.elapsed);
    json["recordingSeconds"] = healthjson::finite(point.recordingSeconds);
    json["publishing"] = healthjson::text(point.publishing);
    json["kbps"] = point.kbps;
    json["queueBytes"] = point.queueBytes;
    json["droppedVideo"] = point.droppedVideo;
    json["droppedAudio"] = point.droppedAudio;
    json["skippedOutput"] = point.skippedOutput;
    json["recoveredTicks"] = point.recoveredTicks;
    json["thermal"] = point.thermal;
    if (point.freeDiskBytes) json["freeDiskBytes"] = *point.freeDiskBytes;
    json["cameraIssue"] = point.cameraIssue;
    json["audioIssue"] = point.audioIssue;
    json["mediaError"] = point.mediaError;
    if (point.operations) json["operations"] = toJson(*point.operations);
    return json;
}

nlohmann::ordered_json toJson(const QuelvoHealthReport& report) {
    nlohmann::ordered_json json;
    json["schema"] = report.schema;
    json["sessionId"] = report.sessionId.upperText();
    // Both branches are wrapped as JSON so that the conditional has one type. The key stays
    // present as null without a game, unlike the optional keys of a point, which are left out.
    json["gameId"] = report.gameId ? nlohmann::ordered_json(report.gameId->upperText())
                                   : nlohmann::ordered_json(nullptr);
    json["sequence"] = report.sequence;
    json["startedAt"] = healthjson::date(report.startedAt);
    json["state"] = healthjson::text(report.state);
    json["build"] = healthjson::text(report.build);
    json["architecture"] = healthjson::text(report.architecture);
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    // Samples keep the order they have in the report.
    for (const QuelvoHealthPoint& point : report.samples) samples.push_back(toJson(point));
    json["samples"] = std::move(samples);
    return json;
}

// The time goes through the constructor, and the remaining fields replace the defaults. The keys
// match those the point's toJson writes.
QuelvoHealthPoint JsonDecode<QuelvoHealthPoint>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    QuelvoHealthPoint point(object.required<SystemTime>("at"));
    point.elapsed = object.required<double>("elapsed");
    point.recordingSeconds = object.required<double>("recordingSeconds");
    point.publishing = object.required<std::string>("publishing");
    point.kbps = object.required<std::int64_t>("kbps");
    point.queueBytes = object.required<std::int64_t>("queueBytes");
    point.droppedVideo = object.required<std::int64_t>("droppedVideo");
    point.droppedAudio = object.required<std::int64_t>("droppedAudio");
    point.skippedOutput = object.required<std::int64_t>("skippedOutput");
    point.recoveredTicks = object.required<std::int64_t>("recoveredTicks");
    point.thermal = object.required<std::int64_t>("thermal");
    point.freeDiskBytes = object.optional<std::int64_t>("freeDiskBytes");
    point.cameraIssue = object.required<bool>("cameraIssue");
    point.audioIssue = object.required<bool>("audioIssue");
    point.mediaError = object.required<bool>("mediaError");
    point.operations = object.optional<QuelvoHealthOperations>("operations");
    return point;
}

QuelvoHealthReport JsonDecode<QuelvoHealthReport>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    // Starts from the default constructor, so the schema stays as read and is not derived from the
    // samples again.
    QuelvoHealthReport report;
    report.schema = object.required<std::int64_t>("schema");
    report.sessionId = object.required<Uuid>("sessionId");
    report.gameId = object.optional<Uuid>("gameId");
    report.sequence = object.required<std::int64_t>("sequence");
    report.startedAt = object.required<SystemTime>("startedAt");
    report.state = object.required<std::string>("state");
    report.build = object.required<std::string>("build");
    report.architecture = object.required<std::string>("architecture");
    report.samples = object.required<std::vector<QuelvoHealthPoint>>("samples");
    return report;
}

}  // namespace quelvo
