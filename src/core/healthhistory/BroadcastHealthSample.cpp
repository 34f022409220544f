/*
 * Turns one set of engine, publisher and power readings into a flat sample and derives everything
 * else from that sample. take copies the readings; cameraIssue and audioIssue judge them, and
 * point carries both verdicts into the reporter's form. transition renders the noticeable state as
 * text, so two samples can be compared with a plain string comparison, while toJson writes the
 * stored fields without the two verdicts. Apart from take, the members only read the sample, so
 * their order does not matter.
 */
#include "healthhistory/BroadcastHealthSample.hpp"

#include <cmath>
#include <utility>

#include "health/HealthJson.hpp"

namespace quelvo {
namespace {

std::string signatureOf(bool flag) {
    return flag ? "true" : "false";
}

// The brackets and commas keep slot positions visible: true, false becomes "[true, false]", and an
// empty list becomes "[]", so a change in the number of slots also changes the text.
std::string signatureOf(const std::vector<bool>& flags) {
    std::string text = "[";
    for (std::size_t index = 0; index < flags.size(); ++index) {
        if (index > 0) text += ", ";
        text += signatureOf(static_cast<bool>(flags[index]));
    }
    return text + "]";
}

// Starting from array() makes an empty input come out as [] rather than null.
nlohmann::json flagList(const std::vector<bool>& flags) {
    nlohmann::json list = nlohmann::json::array();
    for (bool flag : flags) list.push_back(flag);
    return list;
}

// A slot beyond the end reads as false, so lists of different lengths can be checked with one
// index.
bool flagAt(const std::vector<bool>& flags, std::size_t index) {
    return index < flags.size() && flags[index];
}

}  // namespace

// Status and publisher are held by reference and must stay alive during the call; the score
// updates, the trace and the operations are moved out of the readings instead of copied.
BroadcastHealthSample BroadcastHealthSample::take(Readings readings) {
    const EngineStatus& status = readings.status;
    const PublisherStatus& publisher = readings.publisher;
    BroadcastHealthSample sample;
    sample.health =
        DiagnosticSample::take(readings.now, status, publisher, std::move(readings.scoreUpdates),
                               std::move(readings.scoreboardTrace), std::nullopt);
    // The comparison is also false for NaN, which therefore becomes 0 like a negative value.
    sample.elapsedSeconds = readings.elapsedSeconds > 0 ? readings.elapsedSeconds : 0;
    sample.recordingSeconds = status.recordingSeconds;
    sample.programSeconds = status.elapsed;
    sample.publishingFrames = publisher.frames;
    sample.publishingQueueBytes = publisher.queueBytes;
    sample.targetVideoBitrate = publisher.targetVideoBitrate;
    sample.lastReconnectReason = publisher.lastReconnectReason;
    sample.recoveredProgramTicks = status.recoveredTicks;
    sample.renderTiming = status.renderTiming;
    sample.mixingConfigured = status.audioConfigured;
    sample.ambientConfigured = status.ambientConfigured;
    sample.activeCamera = static_cast<std::int64_t>(CameraSlots::index(status.activeCamera));
    // One pass fills all three lists, so they have equal length and share the slot index that
    // cameraIssue relies on.
    for (const CameraSignal& camera : status.cameras) {
        sample.camerasConfigured.push_back(camera.configured);
        sample.camerasWeak.push_back(camera.weakConnection);
        sample.camerasHoldingFrame.push_back(camera.holdingFrame);
    }
    sample.mixingMuted = readings.mixingMuted;
    sample.ambientMuted = readings.ambientMuted;
    sample.outputDB = outputDecibels(status.mixLevel.outputPeak);
    sample.thermalState = readings.power.thermalState;
    sample.lowPowerMode = readings.power.lowPowerMode;
    sample.operations = std::move(readings.operations);
    return sample;
}

float BroadcastHealthSample::outputDecibels(double peak) {
    // Written as a negation so that NaN takes this exit together with zero and negative peaks,
    // before the logarithm.
    if (!(peak > 0)) return -60.0f;
    const double decibels = 20.0 * std::log10(peak);
    // A peak of 0.5 gives about -6.02 and passes, 0.0001 gives -80 and is raised to -60. Positive
    // infinity passes this test too, so it needs the separate check that follows.
    if (!(decibels >= -60.0)) return -60.0f;
    if (std::isinf(decibels)) return -120.0f;
    return static_cast<float>(decibels);
}

bool BroadcastHealthSample::cameraIssue() const {
    if (!health.program) return false;
    for (std::size_t slot = 0; slot < camerasConfigured.size(); ++slot) {
        if (!camerasConfigured[slot]) continue;
        // The health list has its own length: a configured slot missing from it counts as
        // unhealthy and raises the issue, while a missing weak or holding entry raises nothing.
        if (!flagAt(health.camerasHealthy, slot) || flagAt(camerasWeak, slot) ||
            flagAt(camerasHoldingFrame, slot)) {
            return true;
        }
    }
    return false;
}

bool BroadcastHealthSample::audioIssue() const {
    if (!health.program) return false;
    // Commentary health is paired with the mixing flags and ambient health with the ambient flags;
    // a muted or unconfigured input is skipped, so silence chosen by the operator is not an issue.
    return (mixingConfigured && !mixingMuted && !health.commentaryHealthy) ||
           (ambientConfigured && !ambientMuted && !health.ambientHealthy);
}

std::string BroadcastHealthSample::transition() const {
    // Each part has a fixed position, which is what tells equal words apart: recording without
    // finalizing starts "true|false|", the reverse "false|true|". Adding, removing or moving a
    // part makes texts from before and after the change differ even for the same state.
    const std::string parts[] = {signatureOf(health.recording),
                                 signatureOf(health.finalizing),
                                 health.publishing,
                                 signatureOf(health.camerasHealthy),
                                 signatureOf(health.commentaryHealthy),
                                 signatureOf(health.ambientHealthy),
                                 signatureOf(health.hasMediaError),
                                 signatureOf(camerasWeak),
                                 signatureOf(camerasHoldingFrame),
                                 std::to_string(thermalState),
                                 std::to_string(activeCamera),
                                 signatureOf(mixingMuted),
                                 signatureOf(ambientMuted)};
    std::string text = parts[0];
    for (std::size_t index = 1; index < std::size(parts); ++index) text += "|" + parts[index];
    return text;
}

// Free disk space is passed in because the sample does not hold it; an unknown value stays absent
// in the point. Operations are copied, so the sample remains complete for further use.
QuelvoHealthPoint BroadcastHealthSample::point(std::optional<std::int64_t> freeDiskBytes) const {
    QuelvoHealthPoint point(health.time);
    point.elapsed = elapsedSeconds;
    point.recordingSeconds = recordingSeconds;
    point.publishing = health.publishing;
    point.kbps = health.kbps;
    point.queueBytes = publishingQueueBytes;
    point.droppedVideo = health.droppedVideo;
    point.droppedAudio = health.droppedAudio;
    point.skippedOutput = health.outputSkippedFrames;
    point.recoveredTicks = recoveredProgramTicks;
    point.thermal = thermalState;
    point.freeDiskBytes = freeDiskBytes;
    point.cameraIssue = cameraIssue();
    point.audioIssue = audioIssue();
    point.mediaError = health.hasMediaError;
    point.operations = operations;
    return point;
}

nlohmann::json toJson(const BroadcastHealthSample& sample) {
    nlohmann::json json;
    // The sorted form re-orders every nested object by its keys.
    json["health"] = nlohmann::json(toJson(sample.health));
    json["elapsedSeconds"] = healthjson::finite(sample.elapsedSeconds);
    json["recordingSeconds"] = healthjson::finite(sample.recordingSeconds);
    json["programSeconds"] = healthjson::finite(sample.programSeconds);
    json["publishingFrames"] = sample.publishingFrames;
    json["publishingQueueBytes"] = sample.publishingQueueBytes;
    json["targetVideoBitrate"] = sample.targetVideoBitrate;
    json["lastReconnectReason"] = healthjson::text(sample.lastReconnectReason);
    json["recoveredProgramTicks"] = sample.recoveredProgramTicks;
    json["renderTiming"] = sample.renderTiming;
    json["mixingConfigured"] = sample.mixingConfigured;
    json["ambientConfigured"] = sample.ambientConfigured;
    json["activeCamera"] = sample.activeCamera;
    json["camerasConfigured"] = flagList(sample.camerasConfigured);
    json["camerasWeak"] = flagList(sample.camerasWeak);
    json["camerasHoldingFrame"] = flagList(sample.camerasHoldingFrame);
    json["mixingMuted"] = sample.mixingMuted;
    json["ambientMuted"] = sample.ambientMuted;
    // Needs no finite() call when take filled it, since outputDecibels never returns NaN or
    // infinity.
    json["outputDB"] = sample.outputDB;
    json["thermalState"] = sample.thermalState;
    json["lowPowerMode"] = sample.lowPowerMode;
    // Without operations the key is left out entirely rather than written as null.
    if (sample.operations) json["operations"] = nlohmann::json(toJson(*sample.operations));
    return json;
}

}  // namespace quelvo
