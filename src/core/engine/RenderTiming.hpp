#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

#include "base/JsonReader.hpp"

namespace quelvo {

// How long program frames took to render and how regularly the frame timer fired.
struct RenderTiming {
    static constexpr double budgetSeconds = 1.0 / 30.0;
    static constexpr double delayedCallbackSeconds = 0.05;

    std::int64_t frames = 0;
    double totalRenderMilliseconds = 0;
    double maxRenderMilliseconds = 0;
    std::int64_t overBudgetFrames = 0;
    double maxCallbackGapMilliseconds = 0;
    std::int64_t delayedCallbacks = 0;

    // Counts one frame; a negative or non-finite time changes nothing.
    void rendered(double seconds);
    // Records the interval between two timer callbacks; a negative or non-finite gap is ignored.
    void callbackGap(double seconds);

    bool operator==(const RenderTiming&) const = default;
};

void to_json(nlohmann::json& json, const RenderTiming& timing);
template <>
struct JsonDecode<RenderTiming> {
    static RenderTiming decode(const JsonNode& node);
};

}  // namespace quelvo
