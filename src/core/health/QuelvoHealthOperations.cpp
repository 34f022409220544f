/*
 * Computes capped ages from uptime readings and converts the operating state to JSON and back.
 * Writer and reader share their key names only as literals, so a renamed key has to change in both
 * functions. Values that may be absent are left out by the writer and read as optional.
 */
#include "health/QuelvoHealthOperations.hpp"

#include <cmath>
#include <string>

namespace quelvo {

std::optional<std::int64_t> QuelvoHealthOperations::ageMS(std::optional<double> since, double now) {
    // Equal times pass and give an age of 0. From 10.0 to 12.5 the result is 2500.
    if (!since || !std::isfinite(*since) || !std::isfinite(now) || !(now >= *since)) {
        return std::nullopt;
    }
    // Uptimes in seconds carry a rounding error of their own: 1023.001 - 1003.0 is a hair below
    // 20.001. Up to a tenth of a microsecond short of a millisecond counts as that millisecond.
    const double milliseconds = (now - *since) * 1000 + 1e-4;
    // The cap is tested while the value is still a double, because converting one that does not
    // fit an int64 is undefined. Finite readings far enough apart to overflow to infinity also end
    // here.
    if (!(milliseconds < static_cast<double>(longestAgeMS))) return longestAgeMS;
    return static_cast<std::int64_t>(milliseconds);
}

namespace {

// Writes no key at all for an empty value, rather than null. A present 0 is still written, so
// "none waiting" stays distinct from "not known".
template <class Json>
void putOptional(Json& json, const char* key, const std::optional<std::int64_t>& value) {
    if (value) json[key] = *value;
}

}  // namespace

// ordered_json keeps insertion order, so the order of these statements is the order of keys in the
// output.
nlohmann::ordered_json toJson(const QuelvoHealthOperations& operations) {
    nlohmann::ordered_json json;
    json["programRunning"] = operations.programRunning;
    json["recording"] = operations.recording;
    json["finalizing"] = operations.finalizing;
    putOptional(json, "scoreReadAgeMS", operations.scoreReadAgeMS);
    putOptional(json, "scoreLastSuccessAgeMS", operations.scoreLastSuccessAgeMS);
    json["scoreReadState"] = std::string(rawValue(operations.scoreReadState));
    putOptional(json, "scoreQueuePending", operations.scoreQueuePending);
    putOptional(json, "scoreQueueFailed", operations.scoreQueueFailed);
    putOptional(json, "scoreQueueObservedAgeMS", operations.scoreQueueObservedAgeMS);
    json["clockSource"] = std::string(rawValue(operations.clockSource));
    putOptional(json, "clockAgeMS", operations.clockAgeMS);
    json["clockState"] = std::string(rawValue(operations.clockState));
    json["targetVideoBitrate"] = operations.targetVideoBitrate;
    json["lowPowerMode"] = operations.lowPowerMode;
    json["incidentSequence"] = operations.incidentSequence;
    return json;
}

// Stored ages are taken as they stand: the cap in ageMS is not applied again here. Fields with a
// required key have no fallback to the struct's defaults.
QuelvoHealthOperations JsonDecode<QuelvoHealthOperations>::decode(const JsonNode& node) {
    using Operations = QuelvoHealthOperations;
    const JsonObjectReader object = node.object();
    Operations operations;
    operations.programRunning = object.required<bool>("programRunning");
    operations.recording = object.required<bool>("recording");
    operations.finalizing = object.required<bool>("finalizing");
    operations.scoreReadAgeMS = object.optional<std::int64_t>("scoreReadAgeMS");
    operations.scoreLastSuccessAgeMS = object.optional<std::int64_t>("scoreLastSuccessAgeMS");
    operations.scoreReadState = object.required<Operations::ScoreReadState>("scoreReadState");
    operations.scoreQueuePending = object.optional<std::int64_t>("scoreQueuePending");
    operations.scoreQueueFailed = object.optional<std::int64_t>("scoreQueueFailed");
    operations.scoreQueueObservedAgeMS = object.optional<std::int64_t>("scoreQueueObservedAgeMS");
    operations.clockSource = object.required<Operations::ClockSource>("clockSource");
    operations.clockAgeMS = object.optional<std::int64_t>("clockAgeMS");
    operations.clockState = object.required<Operations::ClockState>("clockState");
    operations.targetVideoBitrate = object.required<std::int64_t>("targetVideoBitrate");
    operations.lowPowerMode = object.required<bool>("lowPowerMode");
    operations.incidentSequence = object.required<std::int64_t>("incidentSequence");
    return operations;
}

}  // namespace quelvo
