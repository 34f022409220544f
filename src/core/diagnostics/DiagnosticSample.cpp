/*
 * Builds one health sample from engine and publisher status and carries it to JSON and back.
 * `take` copies or reduces the status fields and moves the nested records in; `toJson` writes the
 * result and `decode` reads the same keys. The nested records have their own `toJson` and
 * decoding, so their layout is not repeated here. A key changed on one side has to change on the
 * other, or written samples no longer read back.
 */
#include "diagnostics/DiagnosticSample.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "health/HealthJson.hpp"

namespace quelvo {

// The comparison is exact, case included: "sending" stays "sending", while "Sending" or an empty
// state becomes "other". This keeps free text from the publisher out of the field.
std::string DiagnosticSample::publishingState(const std::string& state) {
    static constexpr std::array<std::string_view, 5> known{"idle", "connecting", "reconnecting",
                                                           "priming", "sending"};
    return std::find(known.begin(), known.end(), state) != known.end() ? state : "other";
}

// The two status records are only read, while the nested ones are taken by value and moved into
// the sample. `scoreUpdates` is not optional here, so a sample made this way always carries it,
// unlike one that was decoded.
DiagnosticSample DiagnosticSample::take(WallTime time, const EngineStatus& status,
                                        const PublisherStatus& publisher,
                                        ScoreUpdateDiagnostics scoreUpdates,
                                        std::optional<ScoreboardDiagnosticSnapshot> scoreboardTrace,
                                        std::optional<QuelvoHealthOperations> operations) {
    DiagnosticSample sample;
    sample.time = time;
    sample.program = status.running;
    sample.recording = status.recording;
    sample.finalizing = status.finalizing;
    // One flag per camera in the engine's order, so the position is the only link back to a
    // camera.
    for (const CameraSignal& camera : status.cameras)
        sample.camerasHealthy.push_back(camera.healthy);
    sample.commentaryHealthy = status.audioHealthy;
    sample.ambientHealthy = status.ambientHealthy;
    sample.publishing = publishingState(publisher.state);
    sample.reconnectAttempts = publisher.attempts;
    sample.kbps = publisher.kbps;
    sample.droppedVideo = status.droppedFrames;
    sample.droppedAudio = status.droppedAudioBuffers;
    sample.outputSkippedFrames = publisher.skippedFrames;
    // An empty text means no failure; the field then stays absent and `toJson` leaves out its key.
    if (!publisher.lastFailure.empty()) sample.publishFailure = publisher.lastFailure;
    // Only whether an error exists goes into the sample, not its text.
    sample.hasMediaError = status.lastError.has_value();
    sample.scoreUpdates = std::move(scoreUpdates);
    sample.scoreboardTrace = std::move(scoreboardTrace);
    sample.operations = std::move(operations);
    return sample;
}

// An ordered_json object keeps insertion order, so the order of these assignments is the key order
// of the output.
nlohmann::ordered_json toJson(const DiagnosticSample& sample) {
    nlohmann::ordered_json json;
    json["time"] = healthjson::date(sample.time);
    json["program"] = sample.program;
    json["recording"] = sample.recording;
    json["finalizing"] = sample.finalizing;
    // Starting from an explicit array makes a sample without cameras write [] instead of null, and
    // `decode` requires this key.
    nlohmann::ordered_json cameras = nlohmann::ordered_json::array();
    for (bool healthy : sample.camerasHealthy) cameras.push_back(healthy);
    json["camerasHealthy"] = std::move(cameras);
    json["commentaryHealthy"] = sample.commentaryHealthy;
    json["ambientHealthy"] = sample.ambientHealthy;
    json["publishing"] = healthjson::text(sample.publishing);
    json["reconnectAttempts"] = sample.reconnectAttempts;
    json["kbps"] = sample.kbps;
    json["droppedVideo"] = sample.droppedVideo;
    json["droppedAudio"] = sample.droppedAudio;
    json["outputSkippedFrames"] = sample.outputSkippedFrames;
    // The optional is tested before it is read, and an absent value writes no key at all, which
    // `decode` reads through `optional`.
    if (sample.publishFailure) json["publishFailure"] = healthjson::text(*sample.publishFailure);
    json["hasMediaError"] = sample.hasMediaError;
    if (sample.scoreUpdates) json["scoreUpdates"] = toJson(*sample.scoreUpdates);
    if (sample.scoreboardTrace) json["scoreboardTrace"] = toJson(*sample.scoreboardTrace);
    if (sample.operations) json["operations"] = toJson(*sample.operations);
    return json;
}

// Required keys are those `toJson` writes unconditionally; optional ones are those it may leave
// out. The publishing text is taken as it stands, without passing through `publishingState` again.
DiagnosticSample JsonDecode<DiagnosticSample>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    DiagnosticSample sample;
    sample.time = object.required<SystemTime>("time");
    sample.program = object.required<bool>("program");
    sample.recording = object.required<bool>("recording");
    sample.finalizing = object.required<bool>("finalizing");
    sample.camerasHealthy = object.required<std::vector<bool>>("camerasHealthy");
    sample.commentaryHealthy = object.required<bool>("commentaryHealthy");
    sample.ambientHealthy = object.required<bool>("ambientHealthy");
    sample.publishing = object.required<std::string>("publishing");
    sample.reconnectAttempts = object.required<std::int64_t>("reconnectAttempts");
    sample.kbps = object.required<std::int64_t>("kbps");
    sample.droppedVideo = object.required<std::int64_t>("droppedVideo");
    sample.droppedAudio = object.required<std::int64_t>("droppedAudio");
    sample.outputSkippedFrames = object.required<std::int64_t>("outputSkippedFrames");
    sample.publishFailure = object.optional<std::string>("publishFailure");
    sample.hasMediaError = object.required<bool>("hasMediaError");
    sample.scoreUpdates = object.optional<ScoreUpdateDiagnostics>("scoreUpdates");
    sample.scoreboardTrace = object.optional<ScoreboardDiagnosticSnapshot>("scoreboardTrace");
    sample.operations = object.optional<QuelvoHealthOperations>("operations");
    return sample;
}

}  // namespace quelvo
