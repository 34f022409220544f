#include "engine/RenderTiming.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/StrictJson.hpp"

namespace quelvo {

void RenderTiming::rendered(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    ++frames;
    const double milliseconds = seconds * 1000;
    totalRenderMilliseconds += milliseconds;
    maxRenderMilliseconds = std::max(maxRenderMilliseconds, milliseconds);
    if (seconds > budgetSeconds) ++overBudgetFrames;
}

void RenderTiming::callbackGap(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    maxCallbackGapMilliseconds = std::max(maxCallbackGapMilliseconds, seconds * 1000);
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

void from_json(const nlohmann::json& json, RenderTiming& timing) {
    using StrictJson::required;
    timing.frames = required<std::int64_t>(json, "frames");
    timing.totalRenderMilliseconds = required<double>(json, "totalRenderMilliseconds");
    timing.maxRenderMilliseconds = required<double>(json, "maxRenderMilliseconds");
    timing.overBudgetFrames = required<std::int64_t>(json, "overBudgetFrames");
    timing.maxCallbackGapMilliseconds = required<double>(json, "maxCallbackGapMilliseconds");
    timing.delayedCallbacks = required<std::int64_t>(json, "delayedCallbacks");
}

}  // namespace quelvo
