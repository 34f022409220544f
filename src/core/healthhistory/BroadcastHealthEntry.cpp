/*
 * Builds the entries of a health journal and turns each into one line of JSON. The three factories
 * fill only the fields their kind of entry uses, and line() writes an optional field only when it
 * is set, so the kind decides which keys appear.
 */
#include "healthhistory/BroadcastHealthEntry.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"
#include "health/HealthJson.hpp"

namespace quelvo {

BroadcastHealthEntry BroadcastHealthEntry::start(WallTime time, BetaDiagnosticReport metadata) {
    BroadcastHealthEntry entry;
    entry.kind = "start";
    entry.time = time;
    // The header is written without samples, since these follow as entries of their own. The
    // parameter is a copy, so the caller's report keeps its samples.
    metadata.samples.clear();
    entry.metadata = std::move(metadata);
    return entry;
}

BroadcastHealthEntry BroadcastHealthEntry::sampled(BroadcastHealthSample sample,
                                                   std::optional<std::int64_t> freeDiskBytes,
                                                   std::int64_t omitted) {
    BroadcastHealthEntry entry;
    // Kind and time are read from the sample before it is moved into the entry below.
    entry.kind = sample.isIncident() ? "incident" : "sample";
    entry.time = sample.health.time;
    entry.sample = std::move(sample);
    entry.freeDiskBytes = freeDiskBytes;
    entry.omittedSamples = omitted;
    return entry;
}

BroadcastHealthEntry BroadcastHealthEntry::closing(std::string kind, WallTime time,
                                                   std::int64_t omitted) {
    BroadcastHealthEntry entry;
    entry.kind = std::move(kind);
    entry.time = time;
    entry.omittedSamples = omitted;
    return entry;
}

std::string BroadcastHealthEntry::line() const {
    // Plain json sorts its keys, unlike the ordered_json used for reports.
    nlohmann::json json;
    json["schema"] = schema;
    json["kind"] = healthjson::text(kind);
    json["time"] = healthjson::date(time);
    if (metadata) json["metadata"] = metadata->json();
    if (sample) json["sample"] = toJson(*sample);
    if (freeDiskBytes) json["freeDiskBytes"] = *freeDiskBytes;
    // An omitted count of 0 is written too; only start entries lack the key.
    if (omittedSamples) json["omittedSamples"] = *omittedSamples;
    return writeJson(json) + "\n";
}

}  // namespace quelvo
