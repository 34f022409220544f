/*
 * Builds the trace of one scoreboard, stamps it with a program tick once shown, and converts it to
 * and from JSON. A trace starts in make without a tick, and composited returns a stamped copy,
 * leaving the original as it was. Optional members are left out of the JSON when empty and come
 * back empty when decoded.
 */
#include "engine/ScoreboardRenderTrace.hpp"

#include <nlohmann/json.hpp>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "games/ControllerClockDecoder.hpp"

namespace quelvo {

ScoreboardRenderTrace ScoreboardRenderTrace::make(std::uint64_t revision,
                                                  ScoreboardTraceValues values, bool enabled,
                                                  const std::optional<std::string>& controllerClock,
                                                  WallTime time) {
    ScoreboardRenderTrace trace;
    trace.revision = revision;
    trace.values = std::move(values);
    trace.enabled = enabled;
    // Text that isn't a clock is dropped without an error, leaving the trace's clock empty.
    // Decoding doesn't repeat this check.
    if (controllerClock && ControllerClockDecoder::isClock(*controllerClock)) {
        trace.clock = controllerClock;
    }
    trace.time = time;
    return trace;
}

ScoreboardRenderTrace ScoreboardRenderTrace::composited(std::int64_t tick) const {
    ScoreboardRenderTrace copy = *this;
    copy.programTick = tick;
    return copy;
}

void to_json(nlohmann::json& json, const ScoreboardRenderTrace& trace) {
    json = nlohmann::json{{"revision", trace.revision},
                          {"values", trace.values},
                          {"enabled", trace.enabled},
                          {"time", formatInternetDateMilliseconds(trace.time)}};
    // An absent key, not a null, stands for a missing clock or tick.
    if (trace.clock) json["clock"] = *trace.clock;
    if (trace.programTick) json["programTick"] = *trace.programTick;
}

ScoreboardRenderTrace JsonDecode<ScoreboardRenderTrace>::decode(const JsonNode& node) {
    const JsonObjectReader json = node.object();
    ScoreboardRenderTrace trace;
    trace.revision = json.required<std::uint64_t>("revision");
    trace.values = json.required<ScoreboardTraceValues>("values");
    trace.enabled = json.required<bool>("enabled");
    trace.clock = json.optional<std::string>("clock");
    const JsonNode time = json.field("time");
    // Fractional seconds are accepted because the encoder writes milliseconds.
    const auto parsed = parseInternetDate(time.as<std::string>(), FractionalSeconds::allowed);
    // The dereference below relies on fail not returning.
    if (!parsed) time.fail("is not an internet date-time");
    trace.time = *parsed;
    trace.programTick = json.optional<std::int64_t>("programTick");
    return trace;
}

}  // namespace quelvo
