/*
 * Keeps running totals, maxima and threshold counts of render times and timer gaps, and carries
 * them to and from JSON. Both recording methods take seconds and store milliseconds, but compare
 * against their limits in seconds. The encoder and the decoder share one set of keys, so a renamed
 * key has to change in both.
 */
#include "engine/RenderTiming.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/JsonReader.hpp"

namespace quelvo {

void RenderTiming::rendered(double seconds) {
    // A NaN or infinity added to the total would stay there for the rest of the run.
    if (!std::isfinite(seconds) || seconds < 0) return;
    ++frames;
    const double milliseconds = seconds * 1000;
    totalRenderMilliseconds += milliseconds;
    maxRenderMilliseconds = std::max(maxRenderMilliseconds, milliseconds);
    // The budget is 1/30 s, about 33.3 ms: a 40 ms frame counts, one exactly on the budget
    // doesn't.
    if (seconds > budgetSeconds) ++overBudgetFrames;
}

void RenderTiming::callbackGap(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    maxCallbackGapMilliseconds = std::max(maxCallbackGapMilliseconds, seconds * 1000);
    // Strictly greater: a gap of 0.05 s isn't delayed, one of 0.06 s is.
    if (seconds > delayedCallbackSeconds) ++delayedCallbacks;
}

void to_json(nlohmann::json& json, const RenderTiming& timing) {
    json = nlohmann::json{{"frames", timing.frames},
                          {"totalRenderMilliseconds", timing.totalRenderMilliseconds},
                          {"maxRenderMilliseconds", timing.maxRenderMilliseconds},
                          {"overBudgetFrames", timing.overBudgetFrames},
                          {"maxCallbackGapMilliseconds", timing.maxCallbackGapMilliseconds},
                          {"delayedCallbacks", timing.delayedCallbacks}};
}

RenderTiming JsonDecode<RenderTiming>::decode(const JsonNode& node) {
    const JsonObjectReader json = node.object();
    RenderTiming timing;
    timing.frames = json.required<std::int64_t>("frames");
    timing.totalRenderMilliseconds = json.required<double>("totalRenderMilliseconds");
    timing.maxRenderMilliseconds = json.required<double>("maxRenderMilliseconds");
    timing.overBudgetFrames = json.required<std::int64_t>("overBudgetFrames");
    timing.maxCallbackGapMilliseconds = json.required<double>("maxCallbackGapMilliseconds");
    timing.delayedCallbacks = json.required<std::int64_t>("delayedCallbacks");
    return timing;
}

}  // namespace quelvo
