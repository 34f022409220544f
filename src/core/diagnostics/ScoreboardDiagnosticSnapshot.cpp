/*
 * Captures how far score values have come through the scoreboard pipeline and carries that reading
 * to JSON and back. `take` copies the received and submitted values from the model and the later
 * stages from the engine status, and turns start times into ages. Comparing the stages' traces
 * shows where an update stopped. `toJson` and `decode` share one set of keys and must change
 * together.
 */
#include "diagnostics/ScoreboardDiagnosticSnapshot.hpp"

#include <algorithm>
#include <chrono>

#include "diagnostics/HealthOperationsSnapshot.hpp"
#include "health/HealthJson.hpp"

namespace quelvo {

namespace {

// Negative ages count as 0.
std::int64_t wholeMilliseconds(double seconds) {
    // The cast drops the fraction: 1.2345 s becomes 1234 ms, and -0.2 s becomes 0.
    return static_cast<std::int64_t>(std::max(healthjson::finite(seconds), 0.0) * 1000);
}

// Used for the submitted, rendered and composited stages alike, so their traces can be compared
// key by key.
nlohmann::ordered_json traceJson(const ScoreboardRenderTrace& trace) {
    nlohmann::ordered_json json;
    json["revision"] = trace.revision;
    // Passing through nlohmann::json, whose objects sort their keys, puts the keys inside `values`
    // in sorted order, unlike the insertion order of the trace around them.
    json["values"] = nlohmann::ordered_json(nlohmann::json(trace.values));
    json["enabled"] = trace.enabled;
    if (trace.clock) json["clock"] = healthjson::text(*trace.clock);
    json["time"] = healthjson::date(trace.time);
    if (trace.programTick) json["programTick"] = *trace.programTick;
    return json;
}

}  // namespace

// The source is only read, and its status pointer is not kept, so the snapshot stays valid after
// the engine status is gone.
ScoreboardDiagnosticSnapshot ScoreboardDiagnosticSnapshot::take(const Source& source, double uptime,
                                                                WallTime now) {
    ScoreboardDiagnosticSnapshot snapshot;
    snapshot.received = source.receivedScoreboardValues;
    snapshot.submitted = source.submittedScoreboardTrace;
    // Without a status the rendered and composited traces stay absent and `inProgram` stays false.
    if (source.status) {
        snapshot.rendered = source.status->scoreboardRendered;
        snapshot.composited = source.status->scoreboardComposited;
        // The engine must also be running, so a flag left set in the status of a stopped engine
        // does not count as in program.
        snapshot.inProgram = source.status->running && source.status->scoreboardInProgram;
    }
    // Present only while the source holds a start time; an absent age means no read is under way,
    // which differs from an age of 0.
    if (source.scoreReadStartedUptime) {
        snapshot.requestInFlightMS = wholeMilliseconds(uptime - *source.scoreReadStartedUptime);
    }
    if (source.lastSuccessAt) {
        // If the wall clock was set back after the last success, the difference is negative and
        // the age becomes 0.
        snapshot.lastSuccessAgeMS =
            wholeMilliseconds(std::chrono::duration<double>(now - *source.lastSuccessAt).count());
    }
    // The path alone decides here: empty is off, the simulator's path is simulator, and any other
    // path is usb.
    snapshot.clockSource =
        source.controllerClockPath.empty()                                           ? "off"
        : source.controllerClockPath == HealthOperationsSnapshot::simulatorClockPath ? "simulator"
                                                                                     : "usb";
    snapshot.freezeMarks = source.scoreboardFreezeMarks;
    snapshot.lastFreezeMark = source.scoreboardLastFreezeMark;
    return snapshot;
}

nlohmann::ordered_json toJson(const ScoreboardDiagnosticSnapshot& snapshot) {
    nlohmann::ordered_json json;
    // An absent stage writes no key rather than null, so a reader can tell that nothing had
    // reached it.
    if (snapshot.received)
        json["received"] = nlohmann::ordered_json(nlohmann::json(*snapshot.received));
    if (snapshot.submitted) json["submitted"] = traceJson(*snapshot.submitted);
    if (snapshot.rendered) json["rendered"] = traceJson(*snapshot.rendered);
    if (snapshot.composited) json["composited"] = traceJson(*snapshot.composited);
    json["inProgram"] = snapshot.inProgram;
    if (snapshot.requestInFlightMS) json["requestInFlightMS"] = *snapshot.requestInFlightMS;
    if (snapshot.lastSuccessAgeMS) json["lastSuccessAgeMS"] = *snapshot.lastSuccessAgeMS;
    json["clockSource"] = snapshot.clockSource;
    json["freezeMarks"] = snapshot.freezeMarks;
    if (snapshot.lastFreezeMark)
        json["lastFreezeMark"] = healthjson::date(*snapshot.lastFreezeMark);
    return json;
}

// Only the three keys that `toJson` always writes are required. `clockSource` is accepted as any
// string, not checked against the three names `take` uses.
ScoreboardDiagnosticSnapshot JsonDecode<ScoreboardDiagnosticSnapshot>::decode(
    const JsonNode& node) {
    const JsonObjectReader object = node.object();
    ScoreboardDiagnosticSnapshot snapshot;
    snapshot.received = object.optional<ScoreboardTraceValues>("received");
    snapshot.submitted = object.optional<ScoreboardRenderTrace>("submitted");
    snapshot.rendered = object.optional<ScoreboardRenderTrace>("rendered");
    snapshot.composited = object.optional<ScoreboardRenderTrace>("composited");
    snapshot.inProgram = object.required<bool>("inProgram");
    snapshot.requestInFlightMS = object.optional<std::int64_t>("requestInFlightMS");
    snapshot.lastSuccessAgeMS = object.optional<std::int64_t>("lastSuccessAgeMS");
    snapshot.clockSource = object.required<std::string>("clockSource");
    snapshot.freezeMarks = object.required<std::int64_t>("freezeMarks");
    snapshot.lastFreezeMark = object.optional<SystemTime>("lastFreezeMark");
    return snapshot;
}

}  // namespace quelvo
