/*
 * Converts linear peaks to floored decibels and folds the levels of successive passes together.
 */
#include "media/AudioLevel.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {
constexpr float floorDecibels = -60.0f;
}

float AudioLevel::decibels(float peak) {
    // The negated test also catches NaN; 0.5 goes on to give about -6.02.
    if (!(peak > 0.0f)) return floorDecibels;
    return std::max(20.0f * std::log10(peak), floorDecibels);
}

void AudioLevel::fold(const AudioLevel& pass) {
    inputPeak = std::max(inputPeak, pass.inputPeak);
    outputPeak = std::max(outputPeak, pass.outputPeak);
    clippedSamples += pass.clippedSamples;
}

}  // namespace quelvo
