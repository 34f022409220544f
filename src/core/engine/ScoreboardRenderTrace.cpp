#include "engine/ScoreboardRenderTrace.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

#include "base/StrictJson.hpp"
#include "games/ControllerClockDecoder.hpp"

namespace quelvo {

namespace {

using Milliseconds = std::chrono::milliseconds;

std::string formatTime(WallTime time) {
    const auto since = std::chrono::duration_cast<Milliseconds>(time.time_since_epoch()).count();
    std::int64_t seconds = since / 1000;
    std::int64_t millis = since % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

WallTime parseTime(const std::string& text) {
    std::tm utc{};
    int millis = 0;
    char zone = 0;
    int consumed = 0;
    const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &utc.tm_year,
                                   &utc.tm_mon, &utc.tm_mday, &utc.tm_hour, &utc.tm_min,
                                   &utc.tm_sec, &millis, &zone, &consumed);
    const bool whole = fields == 8 && zone == 'Z' && std::size_t(consumed) == text.size();
    if (!whole || utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
        utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60 || millis < 0) {
        throw StrictJsonError("Invalid value for \"time\"");
    }
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::time_t seconds = timegm(&utc);
    return WallTime{} + std::chrono::duration_cast<WallTime::duration>(
                            std::chrono::seconds(seconds) + Milliseconds(millis));
}

}  // namespace

ScoreboardRenderTrace ScoreboardRenderTrace::make(std::uint64_t revision,
                                                  ScoreboardTraceValues values, bool enabled,
                                                  const std::optional<std::string>& controllerClock,
                                                  WallTime time) {
    ScoreboardRenderTrace trace;
    trace.revision = revision;
    trace.values = std::move(values);
    trace.enabled = enabled;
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
                          {"time", formatTime(trace.time)}};
    if (trace.clock) json["clock"] = *trace.clock;
    if (trace.programTick) json["programTick"] = *trace.programTick;
}

void from_json(const nlohmann::json& json, ScoreboardRenderTrace& trace) {
    using StrictJson::optional;
    using StrictJson::required;
    trace.revision = required<std::uint64_t>(json, "revision");
    const auto values = StrictJson::object(json).find("values");
    if (values == json.end()) throw StrictJsonError("Missing \"values\"");
    trace.values = values->get<ScoreboardTraceValues>();
    trace.enabled = required<bool>(json, "enabled");
    trace.clock = optional<std::string>(json, "clock");
    trace.time = parseTime(required<std::string>(json, "time"));
    trace.programTick = optional<std::int64_t>(json, "programTick");
}

}  // namespace quelvo
