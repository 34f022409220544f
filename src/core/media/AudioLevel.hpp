#pragma once

#include <cstdint>

namespace quelvo {

// Peaks and clipping of one audio pass; decibel values are floored at -60.
struct AudioLevel {
    float inputPeak = 0;
    float outputPeak = 0;
    std::int64_t clippedSamples = 0;

    static float decibels(float peak);

    float inputDB() const { return decibels(inputPeak); }
    float outputDB() const { return decibels(outputPeak); }

    // Merges a later pass into a running window: peaks keep the larger value, clipping adds up.
    void fold(const AudioLevel& pass);
};

}  // namespace quelvo
