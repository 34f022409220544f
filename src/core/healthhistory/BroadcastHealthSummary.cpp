/*
 * Keeps the totals of one journal as samples arrive and renders them as JSON. opened sets the
 * start, count folds in one sample at a time, and close stamps the end and the final state.
 * Maxima, minima and issue counts come from the sample alone, whereas the increases need the
 * sample before it. text can be called at any stage, as it leaves out the values that are not
 * known yet.
 */
#include "healthhistory/BroadcastHealthSummary.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"
#include "health/HealthJson.hpp"

namespace quelvo {
namespace {

// From 14 to 3 adds 0, and a following 3 to 5 adds 2, so a total never shrinks when its counter
// restarts.
std::int64_t growth(std::int64_t from, std::int64_t to) {
    return to > from ? to - from : 0;
}

}  // namespace

BroadcastHealthSummary BroadcastHealthSummary::opened(WallTime startedAt) {
    BroadcastHealthSummary summary;
    summary.startedAt = startedAt;
    // Gives a summary saved before the first sample a usable date.
    summary.lastSampleAt = startedAt;
    return summary;
}

void BroadcastHealthSummary::count(const BroadcastHealthSample& sample,
                                   std::optional<std::int64_t> freeDiskBytes, std::int64_t omitted,
                                   const BroadcastHealthSample* previous) {
    lastSampleAt = sample.health.time;
    ++sampleCount;
    // The argument is a running total, so it replaces the old value; adding it would count earlier
    // omissions again.
    omittedSamples = omitted;
    if (freeDiskBytes) {
        // The first known reading becomes the minimum itself; starting from 0 would hide every
        // real value.
        minFreeDiskBytes = std::min(minFreeDiskBytes.value_or(*freeDiskBytes), *freeDiskBytes);
    }
    maxPublishingQueueBytes = std::max(maxPublishingQueueBytes, sample.publishingQueueBytes);
    maxThermalState = std::max(maxThermalState, sample.thermalState);
    // Counts samples, not events: one reconnection seen in three samples adds 3.
    if (sample.health.publishing == "reconnecting") ++reconnectSamples;
    if (sample.cameraIssue()) ++cameraIssueSamples;
    if (sample.audioIssue()) ++audioIssueSamples;
    if (sample.health.hasMediaError) ++mediaErrorSamples;
    // The first sample has no baseline, so whatever its counters already hold is not taken as an
    // increase.
    if (!previous) return;
    droppedVideoIncrease += growth(previous->health.droppedVideo, sample.health.droppedVideo);
    droppedAudioIncrease += growth(previous->health.droppedAudio, sample.health.droppedAudio);
    skippedOutputIncrease +=
        growth(previous->health.outputSkippedFrames, sample.health.outputSkippedFrames);
    recoveredProgramTicksIncrease +=
        growth(previous->recoveredProgramTicks, sample.recoveredProgramTicks);
}

void BroadcastHealthSummary::close(WallTime at, std::string closingState, std::int64_t omitted) {
    endedAt = at;
    state = std::move(closingState);
    // Refreshed here to include samples omitted since the last count.
    omittedSamples = omitted;
}

std::string BroadcastHealthSummary::text() const {
    nlohmann::json json;
    json["schema"] = schema;
    json["startedAt"] = healthjson::date(startedAt);
    json["lastSampleAt"] = healthjson::date(lastSampleAt);
    if (endedAt) json["endedAt"] = healthjson::date(*endedAt);
    json["state"] = healthjson::text(state);
    json["sampleCount"] = sampleCount;
    json["omittedSamples"] = omittedSamples;
    if (minFreeDiskBytes) json["minFreeDiskBytes"] = *minFreeDiskBytes;
    json["maxPublishingQueueBytes"] = maxPublishingQueueBytes;
    json["maxThermalState"] = maxThermalState;
    json["reconnectSamples"] = reconnectSamples;
    json["cameraIssueSamples"] = cameraIssueSamples;
    json["audioIssueSamples"] = audioIssueSamples;
    json["mediaErrorSamples"] = mediaErrorSamples;
    json["droppedVideoIncrease"] = droppedVideoIncrease;
    json["droppedAudioIncrease"] = droppedAudioIncrease;
    json["skippedOutputIncrease"] = skippedOutputIncrease;
    json["recoveredProgramTicksIncrease"] = recoveredProgramTicksIncrease;
    return writeJson(json);
}

}  // namespace quelvo
